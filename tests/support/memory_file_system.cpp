/*
 * Keeps a small file tree in memory as a set of directory paths and a map from file paths to
 * shared contents. Public calls first turn their path into an absolute one with Resolve, since
 * both collections are keyed by that form, and most failures are raised as a Condition. Open files
 * hold a share of the content itself, not its name, so they go on working after Rename or Remove.
 * Writers also draw on one common allowance, room, by which a test can make the disk fill up.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <utility>

namespace strata::testing {
namespace {

/// A file open for writing: its bytes go straight into the file's content.
class MemoryOutputFile : public OutputFile {
 public:
  MemoryOutputFile(std::shared_ptr<std::string> content, MemoryFileSystem& owner)
      : content_(std::move(content)), owner_(owner) {}
  void Write(std::string_view bytes) override {
    if (!content_) Fail(Condition::kBadFileNameOrNumber);
    // When room is set, it is shared by every file written through this file system, and emptying
    // or removing a file gives nothing back. A write that does not fit stores the part that does
    // before it fails: with room 10, a write of 4 leaves 6, and a following write of 8 stores 6
    // bytes and fails.
    if (owner_.room) {
      if (bytes.size() > *owner_.room) {
        content_->append(bytes.substr(0, *owner_.room));
        *owner_.room = 0;
        Fail(owner_.fail_with);
      }
      *owner_.room -= bytes.size();
    }
    content_->append(bytes);
  }
  // Drops only this writer's share; the file keeps its content. The null pointer left behind is
  // what Write takes as the sign of a closed file.
  void Close() override { content_.reset(); }

 private:
  std::shared_ptr<std::string> content_;
  // A plain reference, so the file system must outlive the files it has handed out.
  MemoryFileSystem& owner_;
};

bool EndsWithSlash(const std::string& path) { return !path.empty() && path.back() == '/'; }

}  // namespace

MemoryFileSystem::MemoryFileSystem() { MakeDirectory(working_directory_); }

void MemoryFileSystem::SetWorkingDirectory(const std::string& path) {
  // A relative path is resolved against the old working directory: from /a, "b" leads to /a/b.
  working_directory_ = Resolve(path);
  MakeDirectory(working_directory_);
}

// Works on the text alone, without looking at what exists. With /work as the working directory,
// "../x//./y/" becomes /x/y, and a ".." at the root is ignored. The final slash is lost, so
// callers that care about it test the path as given. An empty path gives the working directory,
// which is why Kind, Open and Create check for it first.
std::string MemoryFileSystem::Resolve(const std::string& path) const {
  const std::string whole =
      !path.empty() && path.front() == '/' ? path : working_directory_ + "/" + path;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= whole.size()) {
    std::size_t end = whole.find('/', start);
    if (end == std::string::npos) end = whole.size();
    const std::string part = whole.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string absolute;
  for (const std::string& part : parts) absolute += "/" + part;
  return absolute.empty() ? "/" : absolute;
}

std::string MemoryFileSystem::ParentOf(const std::string& absolute) {
  const std::size_t slash = absolute.find_last_of('/');
  return slash == 0 ? "/" : absolute.substr(0, slash);
}

EntryKind MemoryFileSystem::KindOf(const std::string& absolute) const {
  if (directories_.count(absolute) != 0) return EntryKind::kDirectory;
  if (files_.count(absolute) != 0) return EntryKind::kFile;
  return EntryKind::kMissing;
}

// Adds the directory and then its parents, stopping at the first one already there, because a
// known directory has all its ancestors in the set as well.
void MemoryFileSystem::MakeDirectory(const std::string& path) {
  std::string absolute = Resolve(path);
  while (directories_.insert(absolute).second && absolute != "/") absolute = ParentOf(absolute);
}

void MemoryFileSystem::Store(const std::string& path, std::string_view bytes) {
  const std::string absolute = Resolve(path);
  MakeDirectory(ParentOf(absolute));
  // Puts a new string in place, so files already open keep the old content; Create instead empties
  // the string they share.
  files_[absolute] = std::make_shared<std::string>(bytes);
}

std::optional<std::string> MemoryFileSystem::Load(const std::string& path) const {
  auto file = files_.find(Resolve(path));
  if (file == files_.end()) return std::nullopt;
  return *file->second;
}

std::vector<std::string> MemoryFileSystem::Names(const std::string& directory) const {
  const std::string absolute = Resolve(directory);
  std::vector<std::string> names;
  if (KindOf(absolute) != EntryKind::kDirectory) return names;
  const std::string prefix = absolute == "/" ? "/" : absolute + "/";
  auto take = [&](const std::string& path) {
    // The size test leaves out the directory itself, and the search for a further slash leaves out
    // deeper levels: for /a, the path /a/b is taken, but /a/b/c and /ab are not.
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
        path.find('/', prefix.size()) == std::string::npos) {
      names.push_back(path.substr(prefix.size()));
    }
  };
  for (const std::string& path : directories_) take(path);
  for (const auto& file : files_) take(file.first);
  std::sort(names.begin(), names.end());
  return names;
}

EntryKind MemoryFileSystem::Kind(const std::string& path) {
  if (path.empty()) return EntryKind::kMissing;
  const EntryKind kind = KindOf(Resolve(path));
  // "name/" names a directory or nothing.
  if (EndsWithSlash(path) && kind == EntryKind::kFile) return EntryKind::kMissing;
  return kind;
}

std::vector<std::string> MemoryFileSystem::List(const std::string& directory) {
  return Names(directory);
}

namespace {

/// Reads a file from its first byte on; like an open file on the host, it
/// stays readable when its name is removed or moved.
class MemoryInputFile : public InputFile {
 public:
  explicit MemoryInputFile(std::shared_ptr<std::string> content) : content_(std::move(content)) {}
  // Returns how many bytes were handed out, 0 at the end: 5 bytes read through a buffer of 4 give
  // 4, then 1, then 0.
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, content_->size() - std::min(next_, content_->size()));
    content_->copy(buffer, n, next_);
    next_ += n;
    return n;
  }

 private:
  std::shared_ptr<std::string> content_;
  std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<InputFile> MemoryFileSystem::Open(const std::string& path) {
  if (path.empty()) Raise(Condition::kFileNotFound);
  const std::string absolute = Resolve(path);
  switch (KindOf(absolute)) {
    case EntryKind::kDirectory:
      Raise(Condition::kPathFileAccessError);
    case EntryKind::kFile:
      if (EndsWithSlash(path)) Raise(Condition::kPathNotFound);
      return std::make_unique<MemoryInputFile>(files_.at(absolute));
    default:
      break;
  }
  // A missing directory on the way is "Path not found", not a missing file.
  if (KindOf(ParentOf(absolute)) != EntryKind::kDirectory) Raise(Condition::kPathNotFound);
  // The function ends without a return value here, so it relies on Raise not returning.
  Raise(Condition::kFileNotFound);
}

std::unique_ptr<OutputFile> MemoryFileSystem::Create(const std::string& path) {
  if (path.empty()) Raise(Condition::kPathNotFound);
  const std::string absolute = Resolve(path);
  if (KindOf(ParentOf(absolute)) != EntryKind::kDirectory) Raise(Condition::kPathNotFound);
  if (KindOf(absolute) == EntryKind::kDirectory || EndsWithSlash(path)) {
    Raise(Condition::kPathFileAccessError);
  }
  // For a new name the lookup adds a null entry, which the test below tells from an existing file.
  // The checks above must come first, or a refused call would leave that null entry in the map.
  std::shared_ptr<std::string>& content = files_[absolute];
  // An existing file is emptied, not replaced: it stays the same file.
  if (content) {
    content->clear();
  } else {
    content = std::make_shared<std::string>();
  }
  return std::make_unique<MemoryOutputFile>(content, *this);
}

void MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::string source = Resolve(from);
  const std::string target = Resolve(to);
  const EntryKind source_kind = KindOf(source);
  if (source_kind == EntryKind::kMissing) Raise(Condition::kFileNotFound);
  if (KindOf(ParentOf(target)) != EntryKind::kDirectory) Raise(Condition::kFileNotFound);
  // Must come before the move: with equal names, the erase below would delete the file itself.
  if (source == target) return;
  if (source_kind == EntryKind::kFile) {
    if (KindOf(target) == EntryKind::kDirectory) Raise(Condition::kPathFileAccessError);
    // Only the pointer moves, so open files follow along. A file already at the target loses its
    // name to this one.
    files_[target] = files_.at(source);
    files_.erase(source);
    return;
  }
  // A directory moves with everything in it, onto nothing or an empty one.
  if (KindOf(target) == EntryKind::kFile) Raise(Condition::kPathNotFound);
  // The added slash limits this to paths inside the source: /a cannot move to /a/b, but can move
  // to /ab.
  if (target.compare(0, source.size() + 1, source + "/") == 0) Raise(Condition::kBadFileName);
  // Names is empty for a missing target too, so one test covers both allowed cases.
  if (!Names(target).empty()) Raise(Condition::kPathFileAccessError);
  auto moved = [&](const std::string& path) { return target + path.substr(source.size()); };
  const std::string inside = source + "/";
  // The paths are keys and cannot be changed in place, so both collections are built anew. Moving
  // /a to /b turns /a/x into /b/x, and an empty directory already at the target merges with the
  // moved one.
  std::set<std::string> directories;
  for (const std::string& directory : directories_) {
    if (directory == source || directory.compare(0, inside.size(), inside) == 0) {
      directories.insert(moved(directory));
    } else {
      directories.insert(directory);
    }
  }
  directories_ = std::move(directories);
  std::map<std::string, std::shared_ptr<std::string>> files;
  for (auto& [path, content] : files_) {
    files[path.compare(0, inside.size(), inside) == 0 ? moved(path) : path] = content;
  }
  files_ = std::move(files);
}

void MemoryFileSystem::Remove(const std::string& path) {
  const std::string absolute = Resolve(path);
  switch (KindOf(absolute)) {
    case EntryKind::kDirectory:
      Raise(Condition::kPathFileAccessError);
    case EntryKind::kFile:
      // Removes the name and the map's share; a reader or writer still open keeps the content
      // alive.
      files_.erase(absolute);
      return;
    default:
      // A file on the way is no directory; a missing name is no failure.
      if (KindOf(ParentOf(absolute)) == EntryKind::kFile) Raise(Condition::kPathNotFound);
      return;
  }
}

}  // namespace strata::testing
