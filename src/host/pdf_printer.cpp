#include "host/pdf_printer.h"

#include <sys/stat.h>

#include "console/condition.h"
#include "host/file_identity.h"
#include "host/pdf_drawing.h"
#include "host/pdf_pages.h"
#include "host/posix_file_system.h"
#include "host/printer_destination.h"
#include "host/staged_files.h"

namespace strata {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

/// A device or a named pipe: written straight through as the printer's
/// own destination writes it, so that opening it never waits (a pipe with
/// no reader is "Device unavailable"), a reader that leaves is "Device
/// fault" rather than SIGPIPE, and one that takes nothing for the time any
/// printer is given is "Device timeout".
void WriteThrough(const std::string& path, const PdfMaker& make) {
  PrinterDestination device(path);
  make([&device](std::string_view bytes) { device.Send(bytes); });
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
void ReplaceFile(const std::string& path, const PdfMaker& make) {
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
    make([&staged](std::string_view bytes) { staged.file->Write(bytes); });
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
    // Faces that cannot be found are no failure of the file.
    if (failure.condition() == Condition::kDeviceUnavailable) throw;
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

void MakePdf(std::string_view printer_bytes, const PdfDocument::ByteTaker& out) {
  PdfDocument document(out);
  PrintoutLayout layout([&document](const PrintedPage& page) { document.Draw(page); });
  layout.Feed(printer_bytes);
  layout.Finish();
  document.Finish();
}

std::string RenderPdf(std::string_view printer_bytes) {
  std::string pdf;
  MakePdf(printer_bytes, [&pdf](std::string_view bytes) { pdf.append(bytes); });
  return pdf;
}

void WritePdf(const std::string& path, const PdfMaker& make) {
  // A link is followed to see what it names; a regular file behind it is
  // not written, the link is replaced.
  struct stat existing;
  if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    return WriteThrough(path, make);
  }
  ReplaceFile(path, make);
}

void WritePdfFile(const std::string& path, std::string_view printer_bytes) {
  WritePdf(path, [printer_bytes](const PdfDocument::ByteTaker& out) { MakePdf(printer_bytes, out); });
}

void PdfPrinter::Send(std::string_view bytes) {
  if (!spool_) {
    try {
      spool_ = std::make_unique<PrivateSpool>();
    } catch (const Failure& failure) {
      throw Failure(Condition::kDeviceUnavailable, failure.error_number());
    }
  }
  try {
    spool_->Append(bytes);
  } catch (const Failure& failure) {
    throw Failure(Condition::kDeviceFault, failure.error_number());
  }
}

bool PdfPrinter::Writes(const FileIdentity& file) const {
  return RegularFileIdentity(path_) == file;
}

void PdfPrinter::EndJob() {
  if (written_when_ == Written::kAtEveryJob) Commit();
}

void PdfPrinter::Commit() {
  const std::uint64_t size = printed();
  if (written_ == size) return;
  // The sheets are drawn from the spool as they are laid out, a chunk of
  // the printout at a time.
  WritePdf(path_, [this](const PdfDocument::ByteTaker& out) {
    PdfDocument document(out);
    PrintoutLayout layout([&document](const PrintedPage& page) { document.Draw(page); });
    std::string chunk;
    for (std::uint64_t at = 0; at < spool_->size(); at += chunk.size()) {
      spool_->ReadAt(at, kChunk, chunk);
      layout.Feed(chunk);
    }
    layout.Finish();
    document.Finish();
  });
  written_ = size;
}

}  // namespace strata
