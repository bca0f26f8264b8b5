#pragma once
// Outputs and printers of the batch commands that are not the program's own
// numbered files: standard output or a device written straight through, a
// regular file staged beside its target and moved into place when
// complete, and bytes kept in memory.

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "console/ports.h"

namespace strata {

/// A file descriptor written straight through, every byte or a failure
/// (the file conditions: "Disk full", "Device I/O error", ...). Closing it
/// closes the descriptor only when it was handed over.
class FdOutputFile : public OutputFile {
 public:
  FdOutputFile(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdOutputFile() override;
  void Write(std::string_view bytes) override;
  void Close() override;

 private:
  int fd_;
  bool owned_;
};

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

/// Opens a path that is not a regular file (a device, a named pipe) for
/// writing, straight through. Raises the file conditions.
std::unique_ptr<FdOutputFile> OpenDeviceOutput(const std::string& path);

/// A printer that is a file descriptor (standard output, a device), written
/// straight through and waited on as long as it takes. Raises "Device
/// fault" or "Device I/O error" when it cannot take the bytes.
class FdPrinter : public PrinterPort {
 public:
  explicit FdPrinter(std::unique_ptr<FdOutputFile> output) : output_(std::move(output)) {}
  void Send(std::string_view bytes) override;

 private:
  std::unique_ptr<FdOutputFile> output_;
};

/// A printer that is a regular file: the bytes go to a temporary file
/// beside the target, which replaces the target on Commit. Without a
/// commit the temporary file goes and the target stays as it was.
class StagedPrinterFile : public PrinterPort {
 public:
  StagedPrinterFile(FileSystem& files, std::string target);
  ~StagedPrinterFile() override;
  StagedPrinterFile(const StagedPrinterFile&) = delete;
  StagedPrinterFile& operator=(const StagedPrinterFile&) = delete;

  void Send(std::string_view bytes) override;
  /// Moves the complete file into place. Raises the file conditions.
  void Commit();

 private:
  /// Creates the temporary file at the first byte.
  void Open();

  FileSystem& files_;
  std::string target_;
  std::string staged_;
  std::unique_ptr<OutputFile> output_;
  bool committed_ = false;
};

}  // namespace strata
