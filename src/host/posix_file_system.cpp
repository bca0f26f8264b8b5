#include "host/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/file_identity.h"
#include "host/staged_files.h"

namespace strata {

Condition FileConditionOf(int error_number) {
  switch (error_number) {
    case ENOENT:
      return Condition::kFileNotFound;
    case ENOTDIR:
      return Condition::kPathNotFound;
    case EISDIR:
      return Condition::kPathFileAccessError;
    case EACCES:
    case EPERM:
    case EROFS:
      return Condition::kPermissionDenied;
    case EMFILE:
    case ENFILE:
      return Condition::kTooManyFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Condition::kDiskFull;
    case EBUSY:
    case ETXTBSY:
      return Condition::kPathFileAccessError;
    case ENAMETOOLONG:
    case ELOOP:
    case EILSEQ:
    case EINVAL:
      return Condition::kBadFileName;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return Condition::kDiskNotReady;
    default:
      return Condition::kDeviceIoError;
  }
}

namespace {

[[noreturn]] void RaiseReadFailure(int error_number) {
  RaiseSystem(error_number == EISDIR ? Condition::kPathFileAccessError
                                     : FileConditionOf(error_number),
              error_number);
}

class PosixInputFile : public InputFile {
 public:
  /// The descriptor of the regular file with that identity and size.
  PosixInputFile(int fd, FileIdentity identity, uint64_t size)
      : fd_(fd), identity_(identity), size_(size) {}
  ~PosixInputFile() override { ::close(fd_); }
  std::optional<FileIdentity> Identity() const override { return identity_; }
  std::optional<uint64_t> Size() const override { return size_; }
  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno == EINTR) continue;
      RaiseReadFailure(errno);
    }
  }

 private:
  int fd_;
  FileIdentity identity_;
  uint64_t size_;
};

class PosixOutputFile : public OutputFile {
 public:
  /// A descriptor open for writing.
  explicit PosixOutputFile(int fd) : fd_(fd) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void Write(std::string_view bytes) override {
    if (fd_ < 0) Fail(Condition::kBadFileNameOrNumber);
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail(FileConditionOf(errno), errno);
      }
      // A write that takes nothing would never finish the line.
      if (n == 0) Fail(Condition::kDeviceIoError);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void Close() override {
    if (fd_ < 0) return;
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) RaiseSystem(FileConditionOf(errno), errno);
  }
  /// The file gets the permissions, reaches the disk and is closed.
  void Seal(mode_t mode) {
    if (fd_ < 0) Raise(Condition::kBadFileNameOrNumber);
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) {
      RaiseSystem(FileConditionOf(errno), errno);
    }
    Close();
  }
  bool open() const { return fd_ >= 0; }

 private:
  int fd_;
};

/// The folder of a path as the system opens it.
std::string FolderPath(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

/// fsync of a folder, by its path; the errno value of a failure that
/// counts, else 0.
int SyncFolder(const std::string& directory) {
  const int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder gone meanwhile has nothing left to sync.
  if (dir_fd < 0) return 0;
  int error_number = ::fsync(dir_fd) == 0 ? 0 : errno;
  ::close(dir_fd);
  // A file system that cannot flush a directory has nothing more to offer.
  if (error_number == EINVAL || error_number == ENOTSUP || error_number == EROFS) error_number = 0;
  return error_number;
}

}  // namespace

EntryKind PosixFileSystem::Kind(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return EntryKind::kMissing;
  if (S_ISREG(st.st_mode)) return EntryKind::kFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  return EntryKind::kOther;
}

std::vector<std::string> PosixFileSystem::List(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return names;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

std::unique_ptr<InputFile> PosixFileSystem::Open(const std::string& path) {
  // Opened without waiting: a named pipe with no writer must not hold the
  // program up; it is refused below like every other thing that is not a
  // file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A missing directory on the way is "Path not found", not a missing file.
    if (errno == ENOENT) {
      std::string::size_type slash = path.find_last_of('/');
      if (slash != std::string::npos && slash > 0 &&
          Kind(path.substr(0, slash)) != EntryKind::kDirectory) {
        RaiseSystem(Condition::kPathNotFound, ENOENT);
      }
    }
    RaiseSystem(FileConditionOf(errno), errno);
  }
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    // A directory, a pipe or a device (one that may never end) is no
    // source file.
    ::close(fd);
    if (known && S_ISDIR(st.st_mode)) RaiseSystem(Condition::kPathFileAccessError, EISDIR);
    throw Failure(Condition::kPathFileAccessError, "not a regular file");
  }
  return std::make_unique<PosixInputFile>(
      fd, FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
      static_cast<uint64_t>(st.st_size));
}

std::unique_ptr<OutputFile> PosixFileSystem::Create(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    RaiseSystem(errno == ENOENT ? Condition::kPathNotFound : FileConditionOf(errno), errno);
  }
  return std::make_unique<PosixOutputFile>(fd);
}

void PosixFileSystem::NoteStaged(const std::string& path) { NoteStagedFile(path); }

void PosixFileSystem::ForgetStaged(const std::string& path) { ForgetStagedFile(path); }

void PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) RaiseSystem(FileConditionOf(errno), errno);
}

FileSystem::Temporary PosixFileSystem::CreateTemporary(const std::string& directory) {
  std::string path = directory.empty()            ? std::string()
                     : directory.back() == '/' ? directory
                                                : directory + "/";
  path += ".strata-XXXXXX";
  const int fd = ::mkostemp(path.data(), O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    RaiseSystem(errno == ENOENT ? Condition::kPathNotFound : FileConditionOf(errno), errno);
  }
  // mkostemp opens for reading and writing: the copy is read back through it.
  return Temporary{path, std::make_unique<PosixOutputFile>(fd)};
}

mode_t PosixFileSystem::ModeFor(const std::string& to) {
  // The permissions of the copy being replaced: a private one stays
  // private. A new one gets what any new file gets.
  struct stat target {};
  if (::lstat(to.c_str(), &target) == 0 && S_ISREG(target.st_mode)) return target.st_mode & 07777;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!umask_) {
    umask_ = ::umask(0);
    ::umask(*umask_);
  }
  return 0666 & ~*umask_;
}

void PosixFileSystem::Replace(const std::string& from, const std::string& to) {
  const mode_t mode = ModeFor(to);
  const int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) RaiseSystem(FileConditionOf(errno), errno);
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
    const int error_number = errno;
    ::close(fd);
    RaiseSystem(FileConditionOf(error_number), error_number);
  }
  ::close(fd);
  Rename(from, to);
  SyncFolderOf(to);
}

void PosixFileSystem::ReplaceOpen(OutputFile& file, const std::string& from,
                                  const std::string& to) {
  auto* const staged = dynamic_cast<PosixOutputFile*>(&file);
  if (staged == nullptr || !staged->open()) return FileSystem::ReplaceOpen(file, from, to);
  staged->Seal(ModeFor(to));
  Rename(from, to);
  SyncFolderOf(to);
}

void PosixFileSystem::SyncFolderOf(const std::string& to) {
  // The move itself reaches the disk with its folder.
  std::string directory = FolderPath(to);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (hold_folder_syncs_) {
      held_folders_.insert(std::move(directory));
      return;
    }
  }
  // Here a failure goes untold: the move is made and nobody waits for word.
  SyncFolder(directory);
}

void PosixFileSystem::HoldFolderSyncs() {
  const std::lock_guard<std::mutex> lock(mutex_);
  hold_folder_syncs_ = true;
}

void PosixFileSystem::SyncHeldFolders() {
  std::set<std::string> folders;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    folders.swap(held_folders_);
  }
  std::optional<Failure> first;
  for (const std::string& folder : folders) {
    if (const int error_number = SyncFolder(folder); error_number != 0 && !first) {
      first = Failure(FileConditionOf(error_number), error_number).About(folder);
    }
  }
  if (first) throw *first;
}

void PosixFileSystem::Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) RaiseSystem(FileConditionOf(errno), errno);
}

}  // namespace strata
