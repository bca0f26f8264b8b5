#pragma once
// The numbered files of the program (1 to 255), each closed, open for
// reading or open for writing, with the PC's rules for reading text lines.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/condition.h"

namespace strata {

class FileSystem;
class OutputFile;

class FileTable {
 public:
  explicit FileTable(FileSystem& files);
  ~FileTable();

  /// Opens an existing file for reading. Raises "File not found", "Path not
  /// found", "Path/File access error" (a directory) and the like; "Bad file
  /// name or number" for a number outside 1-255 or one already open.
  void OpenRead(int number, const std::string& dos_name);
  /// Creates the file, or empties an existing one whose name matches without
  /// regard to letter case, and opens it for writing.
  void OpenWrite(int number, const std::string& dos_name);
  /// Opens a staged copy for writing: the bytes go to a temporary file in
  /// the target's directory, which replaces the target only when
  /// CommitStaged is called. Closing it in any other way removes the
  /// temporary file and leaves the target as it was. Returns the host path
  /// the target will have.
  std::string OpenStaged(int number, const std::string& host_target);
  /// Closes a staged file and moves it over its target; any other file of
  /// the target's directory whose name matches the target's without regard
  /// to letter case is removed, so exactly one copy remains.
  void CommitStaged(int number);

  /// The next line: CR LF, a lone CR and a lone LF end it, byte 0 is
  /// dropped, Ctrl-Z ends the file, a line over 32767 bytes raises "Illegal
  /// function call", at the end "Input past end of file".
  std::string ReadLine(int number);
  /// True when no byte is left or the next byte is Ctrl-Z.
  bool AtEnd(int number);
  /// The bytes and CR LF. Raises "Disk full" and the like; the first failure
  /// is also remembered (WriteFailure).
  void WriteLine(int number, std::string_view text);
  /// The first failure a write to this number raised since it was opened.
  std::optional<Condition> WriteFailure(int number) const;
  /// The bytes of a file open for reading that are not read yet (empty for
  /// any other number), valid until the number is closed.
  std::string_view Unread(int number) const;
  /// The host path the number was opened with (empty when closed).
  std::string HostPath(int number) const;

  void CloseFile(int number);
  void CloseAll();

 private:
  struct Slot;
  FileSystem& files_;
  std::array<std::unique_ptr<Slot>, 256> slots_;
};

}  // namespace strata
