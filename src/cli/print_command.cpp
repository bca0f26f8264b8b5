// strata print: the print job's byte stream to standard output, a file, a
// device, a PDF, or the printer destination the menu uses.

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "cli/batch.h"
#include "cli/commands.h"
#include "console/condition.h"
#include "host/named_printer.h"
#include "host/pdf_printer.h"
#include "host/printer_destination.h"
#include "host/stream_ports.h"

namespace strata {

int PrintCommand(const PrintOptions& options) {
  const std::optional<DateSetting> date = HeaderDateSetting();
  if (!date) return kExitTrouble;

  // The destination. Standard output and devices are written straight
  // through; a regular file or a PDF is staged and replaces the old one
  // only when every file has been printed.
  PosixFileSystem host;
  std::unique_ptr<PrinterPort> printer;
  StagedPrinterFile* staged = nullptr;
  PdfPrinter* pdf = nullptr;
  // Failures of the printer are said of it, not of the file printed.
  std::string printer_name = options.output ? *options.output : PrinterName(PrinterSetting());
  if (!options.output) {
    printer = ChoosePrinterDestination(PrinterSetting());
  } else if (*options.output == "-") {
    printer_name = kStandardOutputName;
    printer = std::make_unique<FdPrinter>(
        std::make_unique<FdOutputFile>(STDOUT_FILENO, false, kStandardOutputName));
  } else if (IsPdfName(*options.output)) {
    // Written whole once every file is printed, replaced atomically (a
    // device or pipe straight through).
    auto file = std::make_unique<PdfPrinter>(*options.output, PdfPrinter::Written::kOnCommit);
    pdf = file.get();
    printer = std::move(file);
  } else {
    const std::string& path = *options.output;
    const EntryKind kind = host.Kind(path);
    if (kind == EntryKind::kDirectory) {
      ReportFailure(path, Failure(Condition::kPathFileAccessError, EISDIR));
      return kExitTrouble;
    }
    if (NamesStandardOutput(path)) {
      printer = std::make_unique<FdPrinter>(
          std::make_unique<FdOutputFile>(STDOUT_FILENO, false, path));
    } else if (kind == EntryKind::kOther) {
      try {
        printer = std::make_unique<FdPrinter>(OpenDeviceOutput(path));
      } catch (const Failure& failure) {
        ReportFailure(path, failure);
        return kExitTrouble;
      }
    } else {
      auto file = std::make_unique<StagedPrinterFile>(host, path);
      staged = file.get();
      printer = std::move(file);
    }
  }

  NamedPrinter named(*printer, printer_name);
  Batch batch(named, date->epoch);
  batch.set_encoding(options.encoding);
  batch.ShowProgress(options.output && *options.output == "-");
  int status = kExitDone;
  for (const std::string& file : options.files) {
    std::optional<RunRequest> request = batch.Request(file);
    if (!request || !batch.Run(file, PrintMode(), std::move(*request))) {
      status = kExitTrouble;
    } else if (!options.output) {
      // The printer is out of sight: where the pages went is told.
      const int32_t pages = batch.pages();
      ReportProblem(file, std::to_string(pages) + (pages == 1 ? " page to " : " pages to ") +
                              printer_name);
    }
  }
  // A run that failed leaves the earlier file as it was: its printout
  // would be missing a part.
  if (status != kExitDone) return status;
  try {
    Concerning(printer_name, [&] {
      if (staged != nullptr) staged->Commit();
      if (pdf != nullptr) pdf->Commit();
    });
  } catch (const Failure& failure) {
    ReportFailure(printer_name, failure);
    status = kExitTrouble;
  }
  return status;
}

}  // namespace strata
