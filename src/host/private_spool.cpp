#include "host/private_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>

#include "console/condition.h"
#include "host/posix_file_system.h"

namespace strata {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

[[noreturn]] void RaiseErrno() {
  Raise(errno == ENOSPC ? Condition::kDiskFull : FileConditionOf(errno));
}

}  // namespace

PrivateSpool::PrivateSpool() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  if (path.back() != '/') path += '/';
  path += "strata-spool-XXXXXX";
  fd_ = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd_ < 0) RaiseErrno();
  ::unlink(path.c_str());
  buffer_.reserve(kBufferSize);
}

PrivateSpool::~PrivateSpool() {
  if (fd_ >= 0) ::close(fd_);
}

void PrivateSpool::Append(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  if (bytes.size() >= kBufferSize) {
    // A block as large as the buffer is written as it stands; one that
    // cannot be waits in the buffer, as any other would. With the listing
    // history's 64 KiB blocks the menu's screen job went from 150 M to 145 M
    // instructions (bench ScreenJob) and 1.55 to 1.46 times the print job's
    // time (ScreenJobAgainstPrint, alternating runs).
    if (!WriteAt(bytes)) {
      const int error = errno;
      buffer_.assign(bytes);
      errno = error;
      RaiseErrno();
    }
    return;
  }
  buffer_.append(bytes);
}

void PrivateSpool::Flush() {
  if (!WriteAt(buffer_)) RaiseErrno();
  buffer_.clear();
}

bool PrivateSpool::WriteAt(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(written_ + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += bytes.size();
  return true;
}

void PrivateSpool::ReadAt(std::uint64_t offset, std::size_t count, std::string& out) {
  out.clear();
  if (offset >= size()) return;
  if (offset + count > size()) count = static_cast<std::size_t>(size() - offset);
  out.resize(count);
  std::size_t done = 0;
  // The part already in the file, then the part still in the buffer.
  while (done < count && offset + done < written_) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(count - done, written_ - offset - done));
    const ssize_t n = ::pread(fd_, out.data() + done, want, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno();
    }
    if (n == 0) Raise(Condition::kDeviceIoError);
    done += static_cast<std::size_t>(n);
  }
  if (done < count) {
    const std::size_t from = static_cast<std::size_t>(offset + done - written_);
    out.replace(done, count - done, buffer_, from, count - done);
  }
}

void PrivateSpool::CopyTo(int fd) {
  Flush();
  std::string chunk;
  for (std::uint64_t at = 0; at < written_; at += chunk.size()) {
    ReadAt(at, kBufferSize, chunk);
    std::size_t done = 0;
    while (done < chunk.size()) {
      const ssize_t n = ::write(fd, chunk.data() + done, chunk.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        RaiseErrno();
      }
      done += static_cast<std::size_t>(n);
    }
  }
}

std::size_t SpoolInputFile::Read(char* buffer, std::size_t size) {
  spool_->ReadAt(next_, size, chunk_);
  std::copy(chunk_.begin(), chunk_.end(), buffer);
  next_ += chunk_.size();
  return chunk_.size();
}

void SpoolOutputFile::Write(std::string_view bytes) {
  try {
    spool_->Append(bytes);
  } catch (const Failure& failure) {
    Fail(failure.condition());
  }
}

}  // namespace strata
