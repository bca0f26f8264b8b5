// strata print: the print job's byte stream to standard output, a file, a
// device, a PDF, or the printer destination the menu uses.

#include <unistd.h>

#include <memory>

#include "cli/batch.h"
#include "cli/commands.h"
#include "console/condition.h"
#include "console/printer_destination.h"
#include "console/stream_ports.h"

namespace strata {
namespace {

bool EndsInPdf(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return tail == ".pdf";
}

}  // namespace

int PrintCommand(const PrintOptions& options) {
  const DateSetting date = SourceDateEpoch();
  if (date.malformed) {
    ReportProblem("SOURCE_DATE_EPOCH", kMalformedDateSetting);
    return kExitTrouble;
  }

  // The destination. Standard output and devices are written straight
  // through; a regular file is staged and replaces the old one when every
  // file has been printed.
  PosixFileSystem host;
  std::unique_ptr<PrinterPort> printer;
  StagedPrinterFile* staged = nullptr;
  if (!options.output) {
    printer = std::make_unique<PrinterDestination>(PrinterSetting());
  } else if (*options.output == "-") {
    printer = std::make_unique<FdPrinter>(std::make_unique<FdOutputFile>(STDOUT_FILENO, false));
  } else if (EndsInPdf(*options.output)) {
    ReportProblem(*options.output, "PDF output is not available yet");
    return kExitTrouble;
  } else {
    const std::string& path = *options.output;
    const EntryKind kind = host.Kind(path);
    if (kind == EntryKind::kDirectory) {
      ReportProblem(path, MessageOf(Condition::kPathFileAccessError));
      return kExitTrouble;
    }
    if (kind == EntryKind::kOther) {
      try {
        printer = std::make_unique<FdPrinter>(OpenDeviceOutput(path));
      } catch (const Failure& failure) {
        ReportProblem(path, failure.what());
        return kExitTrouble;
      }
    } else {
      auto file = std::make_unique<StagedPrinterFile>(host, path);
      staged = file.get();
      printer = std::move(file);
    }
  }

  Batch batch(*printer, date.epoch);
  int status = kExitDone;
  for (const std::string& file : options.files) {
    std::optional<RunRequest> request = batch.Request(file);
    if (!request || !batch.Run(file, PrintMode(), std::move(*request))) status = kExitTrouble;
  }
  if (staged != nullptr) {
    try {
      staged->Commit();
    } catch (const Failure& failure) {
      ReportProblem(*options.output, failure.what());
      status = kExitTrouble;
    }
  }
  return status;
}

}  // namespace strata
