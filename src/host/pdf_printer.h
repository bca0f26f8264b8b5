#pragma once
// The printer as a PDF file: the printer bytes are gathered, laid out as
// the printer would put them on paper and drawn as a PDF (pdf_pages.h,
// pdf_drawing.h). The file is replaced as a whole, never left half-written:
// the PDF goes to a new temporary file beside it (created exclusively,
// under a name nobody can guess) that is then renamed over it. A device or
// a named pipe is written straight through, and never waited on: a pipe
// nobody reads is "Device unavailable", one whose reader leaves "Device
// fault".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "console/ports.h"
#include "host/pdf_drawing.h"
#include "host/private_spool.h"

namespace strata {

/// Whether a printer destination names a PDF file: its name ends in ".pdf",
/// in any letter case.
bool IsPdfName(std::string_view name);

/// The PDF of a printer byte stream, drawn a sheet at a time, its bytes
/// handed to out as they are made. Raises as PdfDocument.
void MakePdf(std::string_view printer_bytes, const PdfDocument::ByteTaker& out);

/// The PDF of a printer byte stream, as bytes.
std::string RenderPdf(std::string_view printer_bytes);

/// Makes a PDF, handing its bytes to the taker it is given.
using PdfMaker = std::function<void(const PdfDocument::ByteTaker& out)>;

/// Writes the PDF that make makes to the file at path, as WritePdfFile
/// does, its bytes written as they are made.
void WritePdf(const std::string& path, const PdfMaker& make);

/// Writes the PDF of a printer byte stream to the file at path. A regular
/// file (or a missing one) is replaced atomically, keeping the mode of the
/// file it replaces; a device or a pipe is written straight through.
/// Raises "Device unavailable" when the file cannot be created (or the
/// fonts are missing), "Device fault" or "Device I/O error" when it cannot
/// be written; the file is then as it was.
void WritePdfFile(const std::string& path, std::string_view printer_bytes);

/// A printer destination that is a PDF file. It keeps every byte printed
/// since it was made; at the end of each print job (the menu's printer) or
/// only on Commit (a print command, which replaces the file only when every
/// source was printed) the file is the whole printout so far. Nothing is
/// written before then, and nothing when nothing was printed.
class PdfPrinter : public PrinterPort {
 public:
  enum class Written { kAtEveryJob, kOnCommit };
  explicit PdfPrinter(std::string path, Written written = Written::kAtEveryJob)
      : path_(std::move(path)), written_when_(written) {}
  PdfPrinter(const PdfPrinter&) = delete;
  PdfPrinter& operator=(const PdfPrinter&) = delete;

  /// Takes the bytes into a private spool, not into memory. Raises "Device
  /// unavailable" when the spool cannot be made, "Device fault" when it
  /// cannot take them.
  void Send(std::string_view bytes) override;
  /// Writes the PDF of everything printed so far, when anything was printed
  /// since it was last written. Raises as WritePdfFile; the next job tries
  /// again.
  void EndJob() override;
  /// Writes the PDF of everything printed so far, as EndJob does at every
  /// job for the menu's printer.
  void Commit();
  std::string Name() const override { return path_; }
  /// The file at the path as it is now: the PDF would replace it.
  bool Writes(const FileIdentity& file) const override;

  const std::string& path() const { return path_; }
  /// The bytes printed so far.
  std::uint64_t printed() const { return spool_ ? spool_->size() : 0; }

 private:
  std::string path_;
  Written written_when_;
  std::unique_ptr<PrivateSpool> spool_;
  std::uint64_t written_ = 0;
};

}  // namespace strata
