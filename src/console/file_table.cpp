#include "console/file_table.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "console/dos_names.h"
#include "console/ports.h"
#include "console/staged_files.h"
#include "console/text_rules.h"

namespace strata {
namespace {

constexpr char kCtrlZ = 26;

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

  // Reading: the whole file and the index of the next byte.
  std::string content;
  std::size_t next = 0;

  // Writing.
  std::unique_ptr<OutputFile> output;
  /// For a staged copy: the temporary file the bytes go to until commit.
  std::string staged_path;
};

FileTable::FileTable(FileSystem& files) : files_(files) {}

// Files still open at destruction are released without ceremony: the output
// files close their handles themselves. The program closes every number
// before it ends; a staged copy's temporary file that is still there when
// it ends otherwise is removed through RemoveStagedFiles.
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
  auto slot = std::make_unique<Slot>();
  slot->direction = Direction::kRead;
  slot->content = files_.ReadAll(host);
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
  slots_[number] = std::move(slot);
}

std::string FileTable::OpenStaged(int number, const std::string& host_target) {
  RequireNumber(number);
  if (slots_[number]) Raise(Condition::kBadFileNameOrNumber);
  if (host_target.empty() || host_target.back() == '/') Raise(Condition::kBadFileName);
  auto slot = std::make_unique<Slot>();
  slot->direction = Direction::kWrite;
  // Beside the target, so the final move stays on one file system.
  slot->staged_path = host_target + ".strata-tmp-" + std::to_string(static_cast<long>(::getpid()));
  slot->output = files_.Create(slot->staged_path);
  NoteStagedFile(slot->staged_path);
  slot->host_path = host_target;
  slots_[number] = std::move(slot);
  return host_target;
}

void FileTable::CommitStaged(int number) {
  RequireNumber(number);
  if (!slots_[number]) Raise(Condition::kBadFileNameOrNumber);
  if (slots_[number]->staged_path.empty()) Raise(Condition::kBadFileMode);
  Slot* slot = slots_[number].get();
  // A copy whose close or move fails stays an uncommitted staged file: the
  // failure is raised on, and closing the number (the fatal report closes
  // every file) removes the temporary file and leaves the target as it was.
  slot->output->Close();
  files_.Rename(slot->staged_path, slot->host_path);
  ForgetStagedFile(slot->staged_path);
  std::unique_ptr<Slot> committed = std::move(slots_[number]);
  // Exactly one copy remains: other spellings of the target's name in its
  // directory go.
  auto [directory, name] = SplitPath(committed->host_path);
  for (const std::string& entry : files_.List(directory)) {
    if (entry != name && SameNameIgnoringCase(entry, name))
      files_.Remove(JoinHostPath(directory, entry));
  }
}

std::string FileTable::ReadLine(int number) {
  RequireNumber(number);
  Slot* slot = slots_[number].get();
  if (slot == nullptr) Raise(Condition::kBadFileNameOrNumber);
  if (slot->direction != Direction::kRead) Raise(Condition::kBadFileMode);

  const std::string& content = slot->content;
  const std::size_t size = content.size();
  std::size_t i = slot->next;
  if (i >= size || content[i] == kCtrlZ) Raise(Condition::kInputPastEndOfFile);

  // Find the end of the line first; bytes 0, CR, LF and Ctrl-Z are the only
  // ones that are not simply part of it.
  const std::size_t begin = i;
  std::size_t zeros = 0;
  std::size_t after = size;  // where the next line starts
  std::size_t end = size;    // one past the line's last byte
  for (; i < size; ++i) {
    const char c = content[i];
    if (c == '\r') {
      end = i;
      after = (i + 1 < size && content[i + 1] == '\n') ? i + 2 : i + 1;
      break;
    }
    if (c == '\n') {
      end = i;
      after = i + 1;
      break;
    }
    if (c == kCtrlZ) {
      // The end of the file: it stays unread, so AtEnd holds from now on.
      end = i;
      after = i;
      break;
    }
    if (c == '\0') ++zeros;
  }
  // A line too long to be a text is passed over, so a later read goes on.
  slot->next = after;
  if (end - begin - zeros > kMaxTextLength) Raise(Condition::kIllegalFunctionCall);

  std::string line;
  if (zeros == 0) {
    line.assign(content, begin, end - begin);
  } else {
    line.reserve(end - begin - zeros);
    for (std::size_t k = begin; k < end; ++k) {
      if (content[k] != '\0') line.push_back(content[k]);
    }
  }
  return line;
}

bool FileTable::AtEnd(int number) {
  RequireNumber(number);
  const Slot* slot = slots_[number].get();
  if (slot == nullptr) Raise(Condition::kBadFileNameOrNumber);
  if (slot->direction != Direction::kRead) Raise(Condition::kBadFileMode);
  return slot->next >= slot->content.size() || slot->content[slot->next] == kCtrlZ;
}

void FileTable::WriteLine(int number, std::string_view text) {
  RequireNumber(number);
  Slot* slot = slots_[number].get();
  if (slot == nullptr) Raise(Condition::kBadFileNameOrNumber);
  if (slot->direction != Direction::kWrite) Raise(Condition::kBadFileMode);
  // One write for the bytes and the line end: a line is never broken.
  std::string bytes;
  bytes.reserve(text.size() + 2);
  bytes.append(text);
  bytes.append("\r\n");
  slot->output->Write(bytes);
}

std::optional<Condition> FileTable::WriteFailure(int number) const {
  if (number < 1 || number > 255 || !slots_[number]) return std::nullopt;
  const Slot& slot = *slots_[number];
  return slot.output ? slot.output->first_failure() : std::nullopt;
}

std::string_view FileTable::Unread(int number) const {
  if (number < 1 || number > 255 || !slots_[number]) return {};
  const Slot& slot = *slots_[number];
  if (slot.direction != Direction::kRead) return {};
  return std::string_view(slot.content).substr(std::min(slot.next, slot.content.size()));
}

std::string FileTable::HostPath(int number) const {
  if (number < 1 || number > 255 || !slots_[number]) return std::string();
  return slots_[number]->host_path;
}

void FileTable::CloseFile(int number) {
  if (number < 1 || number > 255 || !slots_[number]) return;
  // The number is closed from here on, whatever happens below.
  std::unique_ptr<Slot> slot = std::move(slots_[number]);
  if (slot->direction != Direction::kWrite) return;
  // A staged copy closed without a commit is dropped; the target stays.
  if (!slot->staged_path.empty()) {
    files_.Remove(slot->staged_path);
    ForgetStagedFile(slot->staged_path);
  }
  slot->output->Close();
}

void FileTable::CloseAll() {
  for (int number = 1; number <= 255; ++number) CloseFile(number);
}

}  // namespace strata
