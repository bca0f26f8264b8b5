#include "console/pdf_printer.h"

#include <sys/stat.h>

#include "console/condition.h"
#include "console/pdf_drawing.h"
#include "console/pdf_pages.h"
#include "console/posix_file_system.h"
#include "console/printer_destination.h"
#include "console/staged_files.h"

namespace strata {
namespace {

/// A device or a named pipe: written straight through as the printer's
/// own destination writes it, so that opening it never waits (a pipe with
/// no reader is "Device unavailable"), a reader that leaves is "Device
/// fault" rather than SIGPIPE, and one that takes nothing for the time any
/// printer is given is "Device timeout".
void WriteThrough(const std::string& path, std::string_view pdf) {
  PrinterDestination device(path);
  device.Send(pdf);
  device.EndJob();
}

/// The printer condition of a staged file that could not be written.
Condition WriteConditionOf(const Failure& failure) {
  return failure.condition() == Condition::kDeviceIoError ? Condition::kDeviceIoError
                                                          : Condition::kDeviceFault;
}

/// A regular file (or a missing one) is staged as every output of the
/// program is (FileSystem::CreateTemporary beside it, then Replace), so
/// that it is the old PDF or the new one, never a part of one.
void ReplaceFile(const std::string& path, std::string_view pdf) {
  PosixFileSystem host;
  const std::string::size_type slash = path.find_last_of('/');
  const std::string directory =
      slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
  FileSystem::Temporary staged;
  try {
    staged = host.CreateTemporary(directory);
  } catch (const Failure& failure) {
    throw Failure(Condition::kDeviceUnavailable, failure.error_number());
  }
  NoteStagedFile(staged.path);
  try {
    staged.file->Write(pdf);
    staged.file->Close();
    host.Replace(staged.path, path);
  } catch (const Failure& failure) {
    staged.file.reset();
    try {
      host.Remove(staged.path);
    } catch (const Failure&) {
      // Nothing more can be done for it here.
    }
    ForgetStagedFile(staged.path);
    throw Failure(WriteConditionOf(failure), failure.error_number());
  }
  ForgetStagedFile(staged.path);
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
  // A link is followed to see what it names; a regular file behind it is
  // not written, the link is replaced.
  struct stat existing;
  if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    return WriteThrough(path, pdf);
  }
  ReplaceFile(path, pdf);
}

bool PdfPrinter::Writes(const FileIdentity& file) const {
  return RegularFileIdentity(path_) == file;
}

void PdfPrinter::EndJob() {
  if (written_when_ == Written::kAtEveryJob) Commit();
}

void PdfPrinter::Commit() {
  if (written_ == bytes_.size()) return;
  WritePdfFile(path_, bytes_);
  written_ = bytes_.size();
}

}  // namespace strata
