#pragma once
// The numbered files of the program (1 to 255), each closed, open for
// reading or open for writing, with the PC's rules for reading text lines.

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/condition.h"

namespace strata {

class FileSystem;
struct FileIdentity;
class InputFile;
class OutputFile;

/// Shown the bytes of a file open for writing as they go to it (the
/// same-program check of a cleaned copy reads the copy from here as it is
/// written).
class WriteTap {
 public:
  virtual ~WriteTap() = default;
  /// The bytes just written to the file, in order: each write that the
  /// file took, once.
  virtual void Take(std::string_view bytes) = 0;
};

/// Which file a staged copy replaces.
enum class StagedNames {
  kFindExisting,  // an earlier copy found without regard to letter case (NAME.NEW)
  kKeepOthers,    // the name as it stands (a name the user gave exactly)
};
// Either way no other file is ever removed.

class FileTable {
 public:
  /// The bytes a file open for reading is read in at a time.
  static constexpr std::size_t kChunkSize = 64 * 1024;
  /// The bytes of lines gathered for a file open for writing before they
  /// are written.
  static constexpr std::size_t kBufferSize = 64 * 1024;

  explicit FileTable(FileSystem& files);
  ~FileTable();

  /// Opens an existing file for reading; its lines are read from it as
  /// they are asked for. Raises "File not found", "Path not
  /// found", "Path/File access error" (a directory) and the like; "Bad file
  /// name or number" for a number outside 1-255 or one already open.
  void OpenRead(int number, const std::string& dos_name);
  /// Opens the file at a host path as it stands, without the DOS rules (a
  /// name a batch command was given that exists as given). Raises as
  /// OpenRead does.
  void OpenReadHost(int number, const std::string& host_path);
  /// The same for a file someone has opened at that path already (its
  /// first reading): read as the file open at the number until a rewind,
  /// which opens the path anew.
  void OpenReadHost(int number, const std::string& host_path, std::unique_ptr<InputFile> opened);
  /// Creates the file, or empties an existing one whose name matches without
  /// regard to letter case, and opens it for writing.
  void OpenWrite(int number, const std::string& dos_name);
  /// Opens a staged copy for writing: the bytes go to a new temporary file
  /// of an unguessable name in the target's directory (made without
  /// following a link planted there), which replaces the target only when
  /// CommitStaged is called. Closing it in any other way removes the
  /// temporary file and leaves the target as it was. With kFindExisting the
  /// target is the one earlier copy the DOS-style lookup finds (the name
  /// as given, else the closest spelling without regard to case), so that
  /// copy is replaced. Returns the host path the target will have.
  std::string OpenStaged(int number, const std::string& host_target,
                         StagedNames others = StagedNames::kFindExisting);
  /// Opens a number for reading over an input made elsewhere (standard
  /// input), read by the same rules as a file; host_path is the name it is
  /// known by.
  void OpenInput(int number, std::unique_ptr<InputFile> input, const std::string& host_path);
  /// Opens a number for writing onto an output made elsewhere (standard
  /// output, a device), written straight through; host_path is the name it
  /// is known by.
  void OpenOutput(int number, std::unique_ptr<OutputFile> output, const std::string& host_path);
  /// True when the number is open as a staged copy.
  bool Staged(int number) const;
  /// From here on the bytes written to the number, open for writing, are
  /// also shown to the tap, each write after the file took it. The tap
  /// goes with the number: closing it or committing it ends the tap.
  void Tap(int number, std::unique_ptr<WriteTap> tap);
  /// Takes the number's tap back (null when it has none); the bytes
  /// written from here on are shown to no one.
  std::unique_ptr<WriteTap> Untap(int number);
  /// For tests: every write of a file open for writing, now or later,
  /// passes its bytes through `change` first, on their way to the file
  /// and to its tap alike (a fault in the making of a copy).
  void ChangeWrittenBytes(std::function<std::string(std::string_view bytes)> change);
  /// Writes what is waiting, closes a staged file and moves it over its
  /// target durably (FileSystem::Replace: on the disk before and after the
  /// move, with the permissions of the copy it replaces). No other file is
  /// touched. A number opened with OpenOutput is written out and closed:
  /// its bytes are then where they go.
  void CommitStaged(int number);

  /// The next line: CR LF, a lone CR and a lone LF end it, byte 0 is
  /// dropped, Ctrl-Z ends the file, a line over 32767 bytes raises "Illegal
  /// function call", at the end "Input past end of file".
  std::string ReadLine(int number);
  /// The same into a given text, whose room is used again (a failure
  /// leaves it empty).
  void ReadLine(int number, std::string& line);
  /// The next line as ReadLine reads it, without a copy where it can be
  /// had: a line that lies whole in the bytes read in is handed where it
  /// stands (valid until the number is read again or closed); any other
  /// is gathered in `buffer`, whose text it then is.
  std::string_view NextLine(int number, std::string& buffer);
  /// A number open for reading starts again at its first byte: bytes in
  /// hand are read again, a file is opened anew.
  void Rewind(int number);
  /// Another reader of the number's bytes from the first, apart from the
  /// number's own (for a reader on another thread): over the same bytes
  /// in hand, or the file opened anew as Rewind opens it.
  std::unique_ptr<InputFile> OpenAgain(int number);
  /// True when no byte is left or the next byte is Ctrl-Z.
  bool AtEnd(int number);
  /// At the end of a file ended by Ctrl-Z: whether text follows the mark
  /// (anything but more Ctrl-Z, line ends, blanks, tabs and byte 0, which
  /// DOS files often carry after it). Reads on until it finds a byte of
  /// text or the physical end; the file stays at its end.
  bool TextAfterEndMark(int number);
  /// True when the last line read was ended by Ctrl-Z rather than by a line
  /// end: the mark then stands on that line, else on the line after it.
  bool LastLineEndedByMark(int number);
  /// The bytes and CR LF. They are gathered and written when the buffer is
  /// full, at Flush, at CommitStaged and when the number is closed; the write
  /// raises "Disk full" and the like, and the first failure is remembered
  /// (WriteFailure). A failed write loses the lines it held.
  void WriteLine(int number, std::string_view text);
  /// WriteLine of the two texts one after the other as one line.
  void WriteLine(int number, std::string_view first, std::string_view rest);
  /// WriteLine of the text behind that many blanks.
  void WriteIndentedLine(int number, std::size_t blanks, std::string_view text) {
    const std::size_t size = blanks + text.size() + 2;
    PendingLines* const lines = number >= 1 && number <= 255 ? writing_[number] : nullptr;
    // A line for a file open for writing that fits the room gathered so far
    // goes in here; any other makes room first, or raises.
    if (lines == nullptr || lines->size + size + kBlanksAtOnce > lines->room) {
      WriteIndentedLineMakingRoom(number, blanks, text);
      return;
    }
    char* const out = lines->bytes.get() + lines->size;
    // The blanks go in sixteen at a time, the first sixteen always (most
    // indentations are shorter); those past the last one are overwritten by
    // the text and the line end, in room taken for them.
    std::memcpy(out, kBlanksAtOnceBytes, kBlanksAtOnce);
    for (std::size_t at = kBlanksAtOnce; at < blanks; at += kBlanksAtOnce) {
      std::memcpy(out + at, kBlanksAtOnceBytes, kBlanksAtOnce);
    }
    if (!text.empty()) std::memcpy(out + blanks, text.data(), text.size());
    out[size - 2] = '\r';
    out[size - 1] = '\n';
    lines->size += size;
    if (lines->size >= kBufferSize) Flush(number);
  }
  /// Lines made beforehand, each with its line end, put into the bytes
  /// gathered for a file open for writing when they fit there and leave the
  /// buffer short of full, so that no write falls between them. False, with
  /// nothing written, when they do not: they are then for WriteLine one by one.
  bool WriteMadeLines(int number, std::string_view lines) {
    PendingLines* const pending = number >= 1 && number <= 255 ? writing_[number] : nullptr;
    if (pending == nullptr || pending->size + lines.size() >= kBufferSize ||
        pending->size + lines.size() > pending->room) {
      return false;
    }
    std::memcpy(pending->bytes.get() + pending->size, lines.data(), lines.size());
    pending->size += lines.size();
    return true;
  }
  /// Writes the lines waiting for the number.
  void Flush(int number);
  /// From here on the lines of the number, open for writing, end in LF
  /// alone: the CR of every CR LF is left out as the bytes are written.
  /// Lines hold no CR of their own (a CR ends a line that is read), so
  /// every one written is a line end's.
  void EndLinesWithLf(int number);
  /// The first failure a write to this number raised since it was opened
  /// (lines still waiting in the buffer have not been tried yet).
  std::optional<Failure> WriteFailure(int number) const;
  /// The bytes of a file open for reading that are read in but not taken
  /// by ReadLine yet (empty for any other number): right after OpenRead,
  /// the start of the file, as much of it as a chunk holds. Valid until the
  /// next ReadLine or until the number is closed.
  std::string_view Unread(int number);
  /// The host path the number was opened with (empty when closed).
  std::string HostPath(int number) const;
  /// The regular file of the host open for reading as the number, when it
  /// is one.
  std::optional<FileIdentity> Identity(int number) const;

  /// Closes the number: a staged copy not committed is dropped, lines
  /// waiting for another file are written first.
  void CloseFile(int number);
  void CloseAll();

 private:
  struct Slot;
  /// The bytes of whole lines gathered for a file open for writing: the
  /// first `size` of `bytes`, whose room (a buffer and the longest line)
  /// is made once.
  struct PendingLines {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t room = 0;
  };
  /// The blanks an indentation is written with at a time.
  static constexpr std::size_t kBlanksAtOnce = 16;
  static constexpr char kBlanksAtOnceBytes[kBlanksAtOnce + 1] = "                ";

  /// What every write's bytes pass through first, for tests.
  std::function<std::string(std::string_view)> change_written_;

  /// Puts a slot open for writing in place as the number.
  void PlaceWriting(int number, std::unique_ptr<Slot> slot);
  void WriteIndentedLineMakingRoom(int number, std::size_t blanks, std::string_view text);
  /// Opens the host file for reading as the number (or takes it as opened
  /// there already).
  void OpenReadAt(int number, std::string host, std::unique_ptr<InputFile> opened = nullptr);
  Slot& ReadSlot(int number);
  Slot& WriteSlot(int number);
  /// The next line gathered in `line`, byte 0 dropped, across chunks.
  std::string_view GatherLine(Slot& slot, std::string& line);

  FileSystem& files_;
  std::array<std::unique_ptr<Slot>, 256> slots_;
  /// The gathered lines of each number open for writing (in its slot), so
  /// that a write finds them at once; null for any other number.
  std::array<PendingLines*, 256> writing_{};
};

}  // namespace strata
