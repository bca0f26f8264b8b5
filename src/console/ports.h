#pragma once
// The host side of the device layer: thin ports under the PC semantics of
// the console. host/ implements them over a Linux terminal, the file system
// and a printer destination; the tests implement them in memory
// (tests/support).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/condition.h"

namespace strata {

class ScreenModel;

/// What tells one file of the host from another, whatever it is called:
/// its device and inode.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// The folder part of a host path: "" for a bare name (the working
/// directory), "/" for a name in the root.
std::string FolderOf(const std::string& path);

/// Shows the screen model somewhere.
class Display {
 public:
  virtual ~Display() = default;
  /// Brings the display up to date with the model. With urgent false the
  /// display may skip the update when the last one was only moments ago
  /// (continuous output); with urgent true (the program is about to wait,
  /// or ends) it must update.
  virtual void Present(ScreenModel& screen, bool urgent) = 0;
  /// False for a display that shows nothing, ever: the program may then
  /// leave out drawing that only a person looking at the screen would see.
  virtual bool Shown() const { return true; }
  /// Takes note of what happened to the window since the last call (a new
  /// size, a continue after a stop: the next update paints it afresh) and
  /// answers whether the screen fits in it. While it does not, updates are
  /// held back and the window says why. Asked where the program reads its
  /// keys, never per line.
  virtual bool CheckWindow() { return true; }
};

/// The keyboard as a byte stream. Never blocks.
class KeySource {
 public:
  virtual ~KeySource() = default;
  /// The next byte typed, or nothing when none is waiting.
  virtual std::optional<uint8_t> ReadByte() = 0;
  /// A monotonic clock in milliseconds, for the lone-ESC decision.
  virtual int64_t NowMs() = 0;
  /// Called by idle polling loops that have found nothing for a while: may
  /// sleep a few milliseconds or until a byte arrives.
  virtual void Idle() = 0;
  /// False for a source that never gives a byte (no keyboard at all): its
  /// polls need neither read it nor look at the clock.
  virtual bool Typed() const { return true; }
};

/// Local time of day and date.
struct CivilTime {
  int year = 1993, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CivilTime Now() = 0;
};

/// Where printer bytes go. Send raises one of the printer conditions when
/// the destination cannot take them, or keeps it for EndJob (the host's
/// printer gives up for the rest of the run); bytes sent before stay sent.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual void Send(std::string_view bytes) = 0;
  /// The run is over: what it printed is one finished job (a print command
  /// has taken its input and ended). Raises the printer condition of a
  /// failure in the run, or of a job that did not finish well.
  virtual void EndJob() {}
  /// Where the printout goes, as the user named it: a path, or "|" and a
  /// command. Empty when it has no name worth telling.
  virtual std::string Name() const { return {}; }
  /// True when the bytes sent go into this file of the host.
  virtual bool Writes(const FileIdentity& /*file*/) const { return false; }
};

/// One file open for reading on the host.
class InputFile {
 public:
  virtual ~InputFile() = default;
  /// Reads up to size bytes into buffer; 0 only at the end of the file.
  /// Raises "Device I/O error" and the like.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  /// Starts again at the first byte where that needs no new opening (bytes
  /// in hand); false where it cannot.
  virtual bool Rewind() { return false; }
  /// Another reader of the same bytes from the first, apart from this one
  /// (it may be read on another thread), where one can be had without a
  /// new opening (bytes in hand); nothing where it cannot.
  virtual std::unique_ptr<InputFile> Another() const { return nullptr; }
  /// The regular file of the host being read, when it is one.
  virtual std::optional<FileIdentity> Identity() const { return std::nullopt; }
  /// The size in bytes the file had when it was opened, when that is known.
  virtual std::optional<uint64_t> Size() const { return std::nullopt; }
};

/// One file open for writing on the host.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  /// Raises "Disk full", "Device I/O error" and the like.
  virtual void Write(std::string_view bytes) = 0;
  /// Closing an output already closed does nothing.
  virtual void Close() = 0;
  /// True when the bytes written go straight into this file of the host.
  virtual bool Writes(const FileIdentity& /*file*/) const { return false; }
  /// The first failure a write raised, so that a program that went on after
  /// it (the statement trap swallows it) still knows the file is incomplete.
  virtual std::optional<Failure> first_failure() const { return first_failure_; }

 protected:
  /// Notes the first failure, then raises it.
  [[noreturn]] void Fail(Condition condition, int error_number = 0) {
    Fail(Failure(condition, error_number));
  }
  [[noreturn]] void Fail(const Failure& failure) {
    if (!first_failure_) first_failure_ = failure;
    throw failure;
  }

 private:
  std::optional<Failure> first_failure_;
};

enum class EntryKind { kMissing, kFile, kDirectory, kOther };

/// The host file system, addressed by host paths. Failures raise the file
/// conditions ("File not found", "Path not found", "Permission denied",
/// "Path/File access error", "Too many files", "Disk full", ...).
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual EntryKind Kind(const std::string& path) = 0;
  /// The names in a directory (without "." and ".."); empty when it cannot
  /// be listed.
  virtual std::vector<std::string> List(const std::string& directory) = 0;
  /// The names in a directory that equal the name without regard to the
  /// letter case of A to Z, in the order listed; the directory is listed
  /// for it.
  virtual std::vector<std::string> SameNamesIgnoringCase(const std::string& directory,
                                                         const std::string& name);
  /// Opens an existing file for reading. Raises "File not found", "Path
  /// not found", and "Path/File access error" for what is not a file.
  virtual std::unique_ptr<InputFile> Open(const std::string& path) = 0;
  /// Creates or empties the file and opens it for writing.
  virtual std::unique_ptr<OutputFile> Create(const std::string& path) = 0;
  /// Moves from over to, replacing to.
  virtual void Rename(const std::string& from, const std::string& to) = 0;

  /// A new file, open for writing, under a name nobody can guess in the
  /// directory ("" is the working directory), short enough beside any name
  /// the directory may hold. It is made only where no name exists yet, and
  /// no link is followed to make it.
  struct Temporary {
    std::string path;
    std::unique_ptr<OutputFile> file;
  };
  virtual Temporary CreateTemporary(const std::string& directory);
  /// A temporary file being written that an abrupt end of the program (a
  /// signal, the fatal report) is to remove, until ForgetStaged says it was
  /// committed or removed. A file system that leaves nothing on a disk has
  /// nothing to remove and ignores both.
  virtual void NoteStaged(const std::string& /*path*/) {}
  virtual void ForgetStaged(const std::string& /*path*/) {}
  /// Moves a finished (closed) file over the target so that a power loss
  /// leaves the old target or the new one, never an empty one: the file
  /// reaches the disk first, gets the permissions of the target it replaces
  /// (those of a new file when there is none), is moved, and the move
  /// reaches the disk.
  virtual void Replace(const std::string& from, const std::string& to) { Rename(from, to); }
  /// Replace for a staged file still open as `file` (the one made as
  /// `from`), which is closed here; a file system may finish it through the
  /// open file rather than open it again by its name.
  virtual void ReplaceOpen(OutputFile& file, const std::string& from, const std::string& to) {
    file.Close();
    Replace(from, to);
  }
  /// Removes the file; a missing one is no failure.
  virtual void Remove(const std::string& path) = 0;

  /// The whole content of a (small) file, read through Open.
  std::string ReadAll(const std::string& path);
};

/// The ports a console works through.
struct Ports {
  Display& display;
  KeySource& keys;
  Clock& clock;
  PrinterPort& printer;
  FileSystem& files;
};

}  // namespace strata
