#include "console/pdf_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/condition.h"
#include "console/pdf_drawing.h"
#include "console/pdf_pages.h"
#include "console/staged_files.h"

namespace strata {
namespace {

Condition WriteConditionOf(int error_number) {
  return error_number == EIO ? Condition::kDeviceIoError : Condition::kDeviceFault;
}

/// Writes all bytes; false with errno set when the file takes no more.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

/// A device or a pipe: written as it is.
void WriteThrough(const std::string& path, std::string_view pdf) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) Raise(Condition::kDeviceUnavailable);
  const bool written = WriteAll(fd, pdf);
  const int error_number = errno;
  ::close(fd);
  if (!written) Raise(WriteConditionOf(error_number));
}

/// The mode the new file gets: that of the file it replaces, else what the
/// umask leaves of read and write for everyone.
mode_t ModeFor(const struct stat* replaced) {
  if (replaced != nullptr) return replaced->st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void ReplaceFile(const std::string& path, std::string_view pdf, const struct stat* replaced) {
  std::string staged = path + ".XXXXXX";
  // mkostemp creates the file with O_EXCL under a random name, readable
  // only by its owner until it is complete.
  int fd = ::mkostemp(staged.data(), O_CLOEXEC);
  if (fd < 0) Raise(Condition::kDeviceUnavailable);
  NoteStagedFile(staged);
  auto fail = [&](Condition condition) {
    ::unlink(staged.c_str());
    ForgetStagedFile(staged);
    Raise(condition);
  };
  if (!WriteAll(fd, pdf) || ::fchmod(fd, ModeFor(replaced)) != 0 || ::fsync(fd) != 0) {
    const int error_number = errno;
    ::close(fd);
    fail(WriteConditionOf(error_number));
  }
  if (::close(fd) != 0) fail(WriteConditionOf(errno));
  if (::rename(staged.c_str(), path.c_str()) != 0) fail(Condition::kDeviceFault);
  ForgetStagedFile(staged);
}

}  // namespace

bool IsPdfName(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view tail = name.substr(name.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return tail[0] == '.' && lower(tail[1]) == 'p' && lower(tail[2]) == 'd' && lower(tail[3]) == 'f';
}

std::string RenderPdf(std::string_view printer_bytes) {
  return DrawPdf(LayOutPrintout(printer_bytes));
}

void WritePdfFile(const std::string& path, std::string_view printer_bytes) {
  const std::string pdf = RenderPdf(printer_bytes);
  struct stat existing;
  if (::stat(path.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) return WriteThrough(path, pdf);
    return ReplaceFile(path, pdf, &existing);
  }
  ReplaceFile(path, pdf, nullptr);
}

void PdfPrinter::EndJob() {
  if (written_ == bytes_.size()) return;
  WritePdfFile(path_, bytes_);
  written_ = bytes_.size();
}

}  // namespace strata
