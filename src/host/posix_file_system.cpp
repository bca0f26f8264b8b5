#include "host/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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

class PosixInputFile : public InputFile {
 public:
  explicit PosixInputFile(int fd) : fd_(fd) {}
  ~PosixInputFile() override { ::close(fd_); }
  std::optional<FileIdentity> Identity() const override { return RegularFileIdentity(fd_); }
  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno == EINTR) continue;
      RaiseSystem(errno == EISDIR ? Condition::kPathFileAccessError : FileConditionOf(errno), errno);
    }
  }

 private:
  int fd_;
};

class PosixOutputFile : public OutputFile {
 public:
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
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) RaiseSystem(FileConditionOf(errno), errno);
  }

 private:
  int fd_;
};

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
  return std::make_unique<PosixInputFile>(fd);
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
  return Temporary{path, std::make_unique<PosixOutputFile>(fd)};
}

void PosixFileSystem::Replace(const std::string& from, const std::string& to) {
  // The permissions of the copy being replaced: a private one stays
  // private. A new one gets what any new file gets.
  mode_t mode = 0;
  struct stat target {};
  if (::lstat(to.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
    mode = target.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) RaiseSystem(FileConditionOf(errno), errno);
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
    const int error_number = errno;
    ::close(fd);
    RaiseSystem(FileConditionOf(error_number), error_number);
  }
  ::close(fd);
  Rename(from, to);
  // The move itself reaches the disk with its directory. A file system that
  // cannot flush a directory has nothing more to offer.
  std::string::size_type slash = to.find_last_of('/');
  const std::string directory =
      slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
  const int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
}

void PosixFileSystem::Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) RaiseSystem(FileConditionOf(errno), errno);
}

}  // namespace strata
