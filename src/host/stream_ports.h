#pragma once
// Outputs and printers of the batch commands that are not the program's own
// numbered files: standard output or a device written straight through, a
// regular file staged beside its target and moved into place when
// complete, and bytes kept in memory.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/condition.h"
#include "console/ports.h"

namespace strata {

/// A file descriptor written straight through, every byte or a failure
/// (the file conditions: "Disk full", "Device I/O error", ...), said of its
/// name when it has one ("standard output", a device's path). Closing it
/// closes the descriptor only when it was handed over.
class FdOutputFile : public OutputFile {
 public:
  FdOutputFile(int fd, bool owned, std::string name = {})
      : fd_(fd), owned_(owned), name_(std::move(name)) {}
  ~FdOutputFile() override;
  void Write(std::string_view bytes) override;
  void Close() override;
  bool Writes(const FileIdentity& file) const override;

 private:
  /// Notes and raises the failure the system reported, said of the name.
  [[noreturn]] void FailWith(Condition condition, int error_number);

  int fd_;
  bool owned_;
  std::string name_;
};

/// The name failures of standard output are said of.
inline constexpr const char* kStandardOutputName = "standard output";

/// Bytes already in hand (standard input, read whole) as a file to read.
class TextInputFile : public InputFile {
 public:
  explicit TextInputFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(char* buffer, std::size_t size) override;
  bool Rewind() override {
    next_ = 0;
    return true;
  }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
};

/// The bytes kept in a string the caller owns.
class MemoryOutputFile : public OutputFile {
 public:
  explicit MemoryOutputFile(std::string& bytes) : bytes_(bytes) {}
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  void Close() override {}

 private:
  std::string& bytes_;
};

/// True when the path names the very file standard output is open on
/// (/dev/stdout, /dev/fd/1, or the file itself when standard output was
/// redirected to it): that is written straight through standard output, in
/// its place, never replaced under another name.
bool NamesStandardOutput(const std::string& path);

/// Opens a path that is not a regular file (a device, a named pipe) for
/// writing, straight through. Never waits to open: a named pipe without a
/// reader raises at once. Raises the file conditions.
std::unique_ptr<FdOutputFile> OpenDeviceOutput(const std::string& path);

/// A printer that is a file descriptor (standard output, a device), written
/// straight through and waited on as long as it takes. Raises "Device
/// fault" or "Device I/O error" when it cannot take the bytes.
class FdPrinter : public PrinterPort {
 public:
  explicit FdPrinter(std::unique_ptr<FdOutputFile> output) : output_(std::move(output)) {}
  void Send(std::string_view bytes) override;
  bool Writes(const FileIdentity& file) const override { return output_->Writes(file); }

 private:
  std::unique_ptr<FdOutputFile> output_;
};

/// A printer that is a regular file: the bytes go to a temporary file
/// beside the target (FileSystem::CreateTemporary), which replaces the
/// target on Commit (FileSystem::Replace). Without a commit the temporary
/// file goes and the target stays as it was. A write that fails gives the
/// printout up: later bytes are dropped, the end of every job raises the
/// failure, and there is nothing to commit.
class StagedPrinterFile : public PrinterPort {
 public:
  StagedPrinterFile(FileSystem& files, std::string target);
  /// Discards an uncommitted printout.
  ~StagedPrinterFile() override;
  StagedPrinterFile(const StagedPrinterFile&) = delete;
  StagedPrinterFile& operator=(const StagedPrinterFile&) = delete;

  /// Never raises but "Bad file mode" after the commit.
  void Send(std::string_view bytes) override;
  /// Raises the failure that gave the printout up, if one did.
  void EndJob() override;
  /// Moves the complete file into place. Raises the failure that gave the
  /// printout up, or the file conditions of the move.
  void Commit();
  /// Removes the temporary file; the target stays as it was.
  void Discard();
  /// The target as it is now: a printout would replace it.
  bool Writes(const FileIdentity& file) const override;

 private:
  /// Creates the temporary file at the first byte.
  void Open();

  FileSystem& files_;
  std::string target_;
  std::string staged_;
  std::unique_ptr<OutputFile> output_;
  std::optional<Failure> failed_;
  bool committed_ = false;
};

}  // namespace strata
