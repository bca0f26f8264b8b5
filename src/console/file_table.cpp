#include "console/file_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "console/byte_scan.h"
#include "console/dos_names.h"
#include "console/ports.h"
#include "console/text_rules.h"


namespace strata {
namespace {

constexpr char kCtrlZ = 26;

/// The bytes that end a line being read or are dropped from it: 0, LF, CR
/// and Ctrl-Z.
constexpr ByteSet kLineBytes = ByteSet::Of(std::string_view("\0\n\r\x1a", 4));

/// The bytes below 27: the line bytes are among them, and so is a tab.
constexpr ByteSet kLowBytes = ByteSet::Below(27);

enum class Direction { kRead, kWrite };


/// The directory part of a host path ("" for the working directory) and
/// the name part.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

}  // namespace

struct FileTable::Slot {
  Direction direction = Direction::kRead;
  std::string host_path;

  // Reading: the file is read in chunks as its lines are asked for, so that
  // a file of any size takes no more room than a chunk and a line.
  std::unique_ptr<InputFile> input;
  std::unique_ptr<char[]> chunk;
  std::size_t next = 0;  // the next byte in the chunk
  std::size_t end = 0;   // one past the chunk's last byte
  bool at_end = false;   // the file has no byte left after the chunk
  bool ended_by_mark = false;  // the last line read was ended by Ctrl-Z
  bool from_file = false;  // opened by its host path, so it can be opened again

  // Writing: the bytes of whole lines gathered and written in one go.
  std::unique_ptr<OutputFile> output;
  PendingLines pending;
  /// For a staged copy: the temporary file the bytes go to until commit.
  std::string staged_path;
  /// Opened onto an output made elsewhere: its bytes are where they go.
  bool straight = false;
  /// The lines end in LF alone: CRs are left out as the bytes are written.
  bool lf_line_ends = false;
  /// Shown every write the file took.
  std::unique_ptr<WriteTap> tap;
  /// The table's change of written bytes, for tests (null, or empty, for none).
  const std::function<std::string(std::string_view)>* change = nullptr;

  /// True when a byte is waiting at chunk[next], reading the next chunk
  /// when this one is used up.
  bool HasByte() {
    if (next < end) return true;
    if (at_end) return false;
    next = 0;
    end = input->Read(chunk.get(), kChunkSize);
    if (end == 0) at_end = true;
    return end > 0;
  }

  /// Writes the gathered bytes; they are gone from the buffer also when the
  /// write fails.
  void Flush() {
    if (pending.size == 0) return;
    struct Emptied {
      std::size_t& size;
      ~Emptied() { size = 0; }
    } emptied{pending.size};
    if (lf_line_ends) {
      char* const bytes = pending.bytes.get();
      pending.size = static_cast<std::size_t>(std::remove(bytes, bytes + pending.size, '\r') - bytes);
    }
    std::string_view bytes(pending.bytes.get(), pending.size);
    std::string changed;
    if (change != nullptr && *change) bytes = changed = (*change)(bytes);
    output->Write(bytes);
    if (tap) tap->Take(bytes);
  }

  /// Room for `more` bytes behind the gathered ones.
  char* PendingRoom(std::size_t more) {
    if (pending.size + more > pending.room) {
      const std::size_t room = std::max(kBufferSize + more, 2 * pending.room);
      auto bigger = std::make_unique_for_overwrite<char[]>(room);
      if (pending.size > 0) std::memcpy(bigger.get(), pending.bytes.get(), pending.size);
      pending.bytes = std::move(bigger);
      pending.room = room;
    }
    return pending.bytes.get() + pending.size;
  }
};

FileTable::FileTable(FileSystem& files) : files_(files) {}

// Files still open at destruction are released without ceremony: the output
// files close their handles themselves. The program closes every number
// before it ends; a staged copy's temporary file that is still there when
// it ends otherwise is removed then, as the file system was told (NoteStaged).
FileTable::~FileTable() = default;

namespace {

void RequireNumber(int number) {
  if (number < 1 || number > 255) Raise(Condition::kBadFileNameOrNumber);
}

}  // namespace

void FileTable::OpenRead(int number, const std::string& dos_name) {
  RequireNumber(number);
  if (slots_[number]) Raise(Condition::kBadFileNameOrNumber);
  std::string host = FindHostPath(files_, dos_name);
  if (host.empty()) Raise(Condition::kBadFileName);
  OpenReadAt(number, std::move(host));
}

void FileTable::OpenReadHost(int number, const std::string& host_path) {
  RequireNumber(number);
  if (slots_[number]) Raise(Condition::kBadFileNameOrNumber);
  if (host_path.empty()) Raise(Condition::kBadFileName);
  OpenReadAt(number, host_path);
}

void FileTable::OpenReadHost(int number, const std::string& host_path,
                             std::unique_ptr<InputFile> opened) {
  RequireNumber(number);
  if (slots_[number]) Raise(Condition::kBadFileNameOrNumber);
  if (host_path.empty()) Raise(Condition::kBadFileName);
  OpenReadAt(number, host_path, std::move(opened));
}

void FileTable::OpenReadAt(int number, std::string host, std::unique_ptr<InputFile> opened) {
  auto slot = std::make_unique<Slot>();
  slot->direction = Direction::kRead;
  slot->input = opened ? std::move(opened) : files_.Open(host);
  slot->from_file = true;
  slot->chunk = std::make_unique_for_overwrite<char[]>(kChunkSize);
  slot->host_path = std::move(host);
  slots_[number] = std::move(slot);
}

void FileTable::OpenWrite(int number, const std::string& dos_name) {
  RequireNumber(number);
  if (slots_[number]) Raise(Condition::kBadFileNameOrNumber);
  // The last component resolves to an existing case-variant when there is
  // one, so that file is replaced; otherwise the name is created as given.
  std::string host = FindHostPath(files_, dos_name);
  if (host.empty() || host.back() == '/') Raise(Condition::kBadFileName);
  auto slot = std::make_unique<Slot>();
  slot->direction = Direction::kWrite;
  slot->output = files_.Create(host);
  slot->host_path = std::move(host);
  PlaceWriting(number, std::move(slot));
}

void FileTable::OpenInput(int number, std::unique_ptr<InputFile> input,
                          const std::string& host_path) {
  RequireNumber(number);
  if (slots_[number]) Raise(Condition::kBadFileNameOrNumber);
  auto slot = std::make_unique<Slot>();
  slot->direction = Direction::kRead;
  slot->input = std::move(input);
  slot->chunk = std::make_unique_for_overwrite<char[]>(kChunkSize);
  slot->host_path = host_path;
  slots_[number] = std::move(slot);
}

void FileTable::OpenOutput(int number, std::unique_ptr<OutputFile> output,
                           const std::string& host_path) {
  RequireNumber(number);
  if (slots_[number]) Raise(Condition::kBadFileNameOrNumber);
  auto slot = std::make_unique<Slot>();
  slot->direction = Direction::kWrite;
  slot->output = std::move(output);
  slot->host_path = host_path;
  slot->straight = true;
  PlaceWriting(number, std::move(slot));
}

std::string FileTable::OpenStaged(int number, const std::string& host_target,
                                  StagedNames others) {
  RequireNumber(number);
  if (slots_[number]) Raise(Condition::kBadFileNameOrNumber);
  if (host_target.empty() || host_target.back() == '/') Raise(Condition::kBadFileName);
  auto [directory, name] = SplitPath(host_target);
  std::string target = host_target;
  if (others == StagedNames::kFindExisting) {
    target = JoinHostPath(directory, FindInDirectory(files_, directory, name));
  }
  auto slot = std::make_unique<Slot>();
  slot->direction = Direction::kWrite;
  // Beside the target, so the final move stays on one file system.
  // (A structured binding cannot be captured by every compiler the fuzzer
  // is built with.)
  const std::string& beside = directory;
  FileSystem::Temporary temporary =
      Concerning(target, [&] { return files_.CreateTemporary(beside); });
  slot->staged_path = std::move(temporary.path);
  slot->output = std::move(temporary.file);
  files_.NoteStaged(slot->staged_path);
  slot->host_path = target;
  PlaceWriting(number, std::move(slot));
  return target;
}

void FileTable::PlaceWriting(int number, std::unique_ptr<Slot> slot) {
  slot->change = &change_written_;
  slots_[number] = std::move(slot);
  writing_[number] = &slots_[number]->pending;
}

void FileTable::Tap(int number, std::unique_ptr<WriteTap> tap) {
  WriteSlot(number).tap = std::move(tap);
}

std::unique_ptr<WriteTap> FileTable::Untap(int number) {
  if (number < 1 || number > 255 || !slots_[number]) return nullptr;
  return std::move(slots_[number]->tap);
}

void FileTable::ChangeWrittenBytes(std::function<std::string(std::string_view)> change) {
  change_written_ = std::move(change);
}

bool FileTable::Staged(int number) const {
  return number >= 1 && number <= 255 && slots_[number] && !slots_[number]->staged_path.empty();
}

void FileTable::CommitStaged(int number) {
  RequireNumber(number);
  if (!slots_[number]) Raise(Condition::kBadFileNameOrNumber);
  if (slots_[number]->straight) {
    slots_[number]->Flush();
    CloseFile(number);
    return;
  }
  if (slots_[number]->staged_path.empty()) Raise(Condition::kBadFileMode);
  Slot* slot = slots_[number].get();
  slot->Flush();
  // A copy whose close or move fails stays an uncommitted staged file: the
  // failure is raised on, and closing the number (the fatal report closes
  // every file) removes the temporary file and leaves the target as it was.
  Concerning(slot->host_path,
             [&] { files_.ReplaceOpen(*slot->output, slot->staged_path, slot->host_path); });
  files_.ForgetStaged(slot->staged_path);
  writing_[number] = nullptr;
  slots_[number].reset();
}

FileTable::Slot& FileTable::ReadSlot(int number) {
  RequireNumber(number);
  Slot* slot = slots_[number].get();
  if (slot == nullptr) Raise(Condition::kBadFileNameOrNumber);
  if (slot->direction != Direction::kRead) Raise(Condition::kBadFileMode);
  return *slot;
}

FileTable::Slot& FileTable::WriteSlot(int number) {
  RequireNumber(number);
  Slot* slot = slots_[number].get();
  if (slot == nullptr) Raise(Condition::kBadFileNameOrNumber);
  if (slot->direction != Direction::kWrite) Raise(Condition::kBadFileMode);
  return *slot;
}

std::string FileTable::ReadLine(int number) {
  std::string line;
  ReadLine(number, line);
  return line;
}

void FileTable::ReadLine(int number, std::string& line) {
  line.clear();
  const std::string_view text = NextLine(number, line);
  if (text.data() != line.data()) line.assign(text);
}

std::string_view FileTable::NextLine(int number, std::string& buffer) {
  Slot& slot = ReadSlot(number);
  // Most lines lie whole in the chunk in hand, end in CR LF or LF and hold
  // no byte 0: they are handed where they stand. The look goes sixteen
  // bytes at a time up to the last sixteen of the chunk and no further
  // than a text can be long; a lone CR must have a byte behind it in the
  // chunk, so that it is known not to be followed by LF. Any other line is
  // gathered byte by byte.
  const char* const line = slot.chunk.get() + slot.next;
  const std::size_t count = slot.end - slot.next;
  for (std::size_t at = 0; at + 16 <= count; at += 16) {
    // Bytes below 27: the line ends, byte 0 and Ctrl-Z among them, and tabs.
    unsigned lows = ScanBlock<kLowBytes>(line + at);
    if (lows == 0) [[likely]] continue;
    for (; lows != 0; lows &= lows - 1) {
      const std::size_t length = at + static_cast<std::size_t>(std::countr_zero(lows));
      if (length > kMaxTextLength) return GatherLine(slot, buffer);
      const char c = line[length];
      if (c == '\r') {
        if (length + 1 == count) return GatherLine(slot, buffer);
        slot.next += length + (line[length + 1] == '\n' ? 2 : 1);
        return std::string_view(line, length);
      }
      if (c == '\n') {
        slot.next += length + 1;
        return std::string_view(line, length);
      }
      // A tab or another control byte is part of the line.
      if (c == '\0' || c == kCtrlZ) return GatherLine(slot, buffer);
    }
  }
  return GatherLine(slot, buffer);
}

std::string_view FileTable::GatherLine(Slot& slot, std::string& line) {
  line.clear();
  if (!slot.HasByte() || slot.chunk[slot.next] == kCtrlZ) Raise(Condition::kInputPastEndOfFile);

  // Bytes 0, CR, LF and Ctrl-Z are the only ones that are not simply part
  // of the line; the stretches between them are taken whole.
  std::size_t length = 0;  // the line's bytes, also those not kept
  while (slot.HasByte()) {
    const char* chunk = slot.chunk.get();
    const std::size_t stop = FindByte<kLineBytes>(std::string_view(chunk, slot.end), slot.next);
    const std::size_t run = stop - slot.next;
    // A line too long to be a text is read to its end but not kept, so
    // that a later read goes on after it.
    if (length + run <= kMaxTextLength) line.append(chunk + slot.next, run);
    length += run;
    slot.next = stop;
    if (stop == slot.end) continue;
    const char c = chunk[stop];
    if (c == '\0') {
      ++slot.next;
      continue;
    }
    // The end of the file: Ctrl-Z stays unread, so AtEnd holds from now on.
    if (c == kCtrlZ) {
      slot.ended_by_mark = true;
      break;
    }
    ++slot.next;
    if (c == '\r' && slot.HasByte() && slot.chunk[slot.next] == '\n') ++slot.next;
    break;
  }
  if (length > kMaxTextLength) {
    line.clear();
    Raise(Condition::kIllegalFunctionCall);
  }
  return line;
}

void FileTable::Rewind(int number) {
  Slot& slot = ReadSlot(number);
  if (!slot.input->Rewind()) {
    if (!slot.from_file) Raise(Condition::kBadFileMode);
    slot.input = files_.Open(slot.host_path);
  }
  slot.next = 0;
  slot.end = 0;
  slot.at_end = false;
  slot.ended_by_mark = false;
}

std::unique_ptr<InputFile> FileTable::OpenAgain(int number) {
  Slot& slot = ReadSlot(number);
  if (std::unique_ptr<InputFile> another = slot.input->Another()) return another;
  if (!slot.from_file) Raise(Condition::kBadFileMode);
  return files_.Open(slot.host_path);
}

bool FileTable::AtEnd(int number) {
  Slot& slot = ReadSlot(number);
  return !slot.HasByte() || slot.chunk[slot.next] == kCtrlZ;
}

bool FileTable::TextAfterEndMark(int number) {
  Slot& slot = ReadSlot(number);
  if (!slot.HasByte() || slot.chunk[slot.next] != kCtrlZ) return false;
  // What DOS files carry after their end: more Ctrl-Z (a last block filled
  // up with them), line ends, blanks and byte 0. Anything else is text.
  bool text = false;
  for (++slot.next; !text && slot.HasByte(); ++slot.next) {
    const char c = slot.chunk[slot.next];
    text = c != kCtrlZ && c != '\0' && c != '\r' && c != '\n' && c != ' ' && c != '\t';
  }
  // Nothing of it is ever read as a line.
  slot.next = slot.end;
  slot.at_end = true;
  return text;
}

bool FileTable::LastLineEndedByMark(int number) { return ReadSlot(number).ended_by_mark; }

void FileTable::WriteLine(int number, std::string_view text) { WriteLine(number, text, {}); }

void FileTable::WriteLine(int number, std::string_view first, std::string_view rest) {
  Slot& slot = WriteSlot(number);
  // A line goes into the buffer whole with its line end: it is never broken.
  const std::size_t size = first.size() + rest.size() + 2;
  char* out = slot.PendingRoom(size);
  if (!first.empty()) std::memcpy(out, first.data(), first.size());
  if (!rest.empty()) std::memcpy(out + first.size(), rest.data(), rest.size());
  out[size - 2] = '\r';
  out[size - 1] = '\n';
  slot.pending.size += size;
  if (slot.pending.size >= kBufferSize) slot.Flush();
}

void FileTable::WriteIndentedLineMakingRoom(int number, std::size_t blanks,
                                            std::string_view text) {
  // Raises for a number not open for writing; otherwise the line finds its
  // room now.
  WriteSlot(number).PendingRoom(blanks + text.size() + 2 + kBlanksAtOnce);
  WriteIndentedLine(number, blanks, text);
}

void FileTable::Flush(int number) { WriteSlot(number).Flush(); }

void FileTable::EndLinesWithLf(int number) { WriteSlot(number).lf_line_ends = true; }

std::optional<Failure> FileTable::WriteFailure(int number) const {
  if (number < 1 || number > 255 || !slots_[number]) return std::nullopt;
  const Slot& slot = *slots_[number];
  if (!slot.output) return std::nullopt;
  const std::optional<Failure> failure = slot.output->first_failure();
  if (!failure) return std::nullopt;
  return failure->About(slot.host_path);
}

std::string_view FileTable::Unread(int number) {
  if (number < 1 || number > 255 || !slots_[number]) return {};
  Slot& slot = *slots_[number];
  if (slot.direction != Direction::kRead || !slot.HasByte()) return {};
  return std::string_view(slot.chunk.get() + slot.next, slot.end - slot.next);
}

std::optional<FileIdentity> FileTable::Identity(int number) const {
  if (number < 1 || number > 255 || !slots_[number] || !slots_[number]->input) return std::nullopt;
  return slots_[number]->input->Identity();
}

std::string FileTable::HostPath(int number) const {
  if (number < 1 || number > 255 || !slots_[number]) return std::string();
  return slots_[number]->host_path;
}

void FileTable::CloseFile(int number) {
  if (number < 1 || number > 255 || !slots_[number]) return;
  // The number is closed from here on, whatever happens below.
  std::unique_ptr<Slot> slot = std::move(slots_[number]);
  writing_[number] = nullptr;
  if (slot->direction != Direction::kWrite) return;
  // A staged copy closed without a commit is dropped; the target stays.
  if (!slot->staged_path.empty()) {
    files_.Remove(slot->staged_path);
    files_.ForgetStaged(slot->staged_path);
  } else {
    slot->Flush();
  }
  slot->output->Close();
}

void FileTable::CloseAll() {
  for (int number = 1; number <= 255; ++number) CloseFile(number);
}

}  // namespace strata
