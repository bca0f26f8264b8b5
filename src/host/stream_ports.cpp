#include "host/stream_ports.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "console/condition.h"
#include "host/file_identity.h"
#include "host/posix_file_system.h"
#include "host/staged_files.h"

namespace strata {

FdOutputFile::~FdOutputFile() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

void FdOutputFile::FailWith(Condition condition, int error_number) {
  const Failure failure(condition, error_number);
  Fail(name_.empty() ? failure : failure.About(name_));
}

void FdOutputFile::Write(std::string_view bytes) {
  if (fd_ < 0) Fail(Condition::kBadFileNameOrNumber);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      FailWith(FileConditionOf(errno), errno);
    }
    if (n == 0) FailWith(Condition::kDeviceIoError, 0);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool FdOutputFile::Writes(const FileIdentity& file) const {
  return fd_ >= 0 && RegularFileIdentity(fd_) == file;
}

void FdOutputFile::Close() {
  if (!owned_ || fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    const Failure failure(FileConditionOf(errno), errno);
    throw name_.empty() ? failure : failure.About(name_);
  }
}

std::size_t TextInputFile::Read(char* buffer, std::size_t size) {
  const std::size_t count = std::min(size, bytes_.size() - next_);
  std::memcpy(buffer, bytes_.data() + next_, count);
  next_ += count;
  return count;
}

bool NamesStandardOutput(const std::string& path) {
  const std::optional<FileIdentity> output = RegularFileIdentity(STDOUT_FILENO);
  return output && RegularFileIdentity(path) == output;
}

std::unique_ptr<FdOutputFile> OpenDeviceOutput(const std::string& path) {
  // Opened without waiting, so that a named pipe nobody reads fails at once
  // (ENXIO) instead of holding the program up; written with waits.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw Failure(FileConditionOf(errno), errno).About(path);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<FdOutputFile>(fd, true, path);
}

void FdPrinter::Send(std::string_view bytes) {
  try {
    output_->Write(bytes);
  } catch (const Failure& failure) {
    // What a printer says when it cannot take the bytes.
    throw Failure(failure.condition() == Condition::kDeviceIoError ? Condition::kDeviceIoError
                                                                   : Condition::kDeviceFault,
                  failure.error_number())
        .About(failure.subject());
  }
}

StagedPrinterFile::StagedPrinterFile(FileSystem& files, std::string target)
    : files_(files), target_(std::move(target)) {}

StagedPrinterFile::~StagedPrinterFile() { Discard(); }

void StagedPrinterFile::Discard() {
  if (!output_) return;
  output_.reset();
  try {
    files_.Remove(staged_);
  } catch (const Failure&) {
    // Nothing more can be done for it here.
  }
  ForgetStagedFile(staged_);
}

bool StagedPrinterFile::Writes(const FileIdentity& file) const {
  return RegularFileIdentity(target_) == file;
}

void StagedPrinterFile::Open() {
  // Beside the target, so the final move stays on one file system; under a
  // name nobody can guess, made without following a link planted there.
  FileSystem::Temporary temporary = files_.CreateTemporary(FolderOf(target_));
  staged_ = std::move(temporary.path);
  output_ = std::move(temporary.file);
  NoteStagedFile(staged_);
}

void StagedPrinterFile::Send(std::string_view bytes) {
  if (committed_) Raise(Condition::kBadFileMode);
  // A printout that lost a part is given up: the bytes after it are
  // dropped, and the end of every job says why.
  if (failed_) return;
  try {
    if (!output_) Open();
    output_->Write(bytes);
  } catch (const Failure& failure) {
    failed_ = failure;
  }
}

void StagedPrinterFile::EndJob() {
  if (failed_) throw *failed_;
}

void StagedPrinterFile::Commit() {
  if (committed_) return;
  if (failed_) throw *failed_;
  // A printout of nothing is still a file: the target is replaced by it.
  if (!output_) Open();
  output_->Close();
  files_.Replace(staged_, target_);
  ForgetStagedFile(staged_);
  output_.reset();
  committed_ = true;
}

}  // namespace strata
