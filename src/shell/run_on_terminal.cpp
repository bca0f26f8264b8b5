#include "shell/run_on_terminal.h"

#include <unistd.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "console/condition.h"
#include "console/console.h"
#include "host/posix_file_system.h"
#include "host/printer_destination.h"
#include "host/staged_files.h"
#include "host/system_clock.h"
#include "host/terminal_display.h"
#include "host/terminal_keys.h"
#include "host/terminal_output.h"
#include "host/terminal_session.h"
#include "program.h"
#include "shell/run_program.h"

namespace strata {
namespace {

constexpr int kExitCannotStart = 1;
constexpr int kExitInternalError = 255;

void WriteLine(int fd, std::string line) {
  line += '\n';
  FdOutputSink(fd).Write(line);
}

/// A run that the error report ended did not end its print job: what it
/// printed is still completed (into a PDF file). The report has been shown;
/// a printer that fails now again adds nothing to it.
void EndCutPrintJob(Console& console) {
  try {
    console.EndPrintJob();
  } catch (const Failure&) {
  }
}

}  // namespace

int RunOnTerminal(int in_fd, int out_fd, int err_fd) {
  if (std::string problem = CheckTerminal(in_fd, out_fd); !problem.empty()) {
    WriteLine(err_fd, problem);
    return kExitCannotStart;
  }
  const DateSetting date = SourceDateEpoch();
  if (date.malformed) {
    WriteLine(err_fd, std::string("strata: SOURCE_DATE_EPOCH: ") + kMalformedDateSetting);
    return kExitCannotStart;
  }

  // Declared first: the terminal is taken over, and its signal handlers are
  // in place, before any device exists. It is given back below, before the
  // devices go (the printer's command is then waited for). A program ended
  // by a signal leaves no half-written cleaned copy.
  TerminalSession session(in_fd, out_fd, RemoveStagedFiles);
  FdOutputSink output(out_fd);
  TerminalKeys keys(in_fd);
  // A change of the window is looked at where the keys are read: a window
  // too small for the screen holds the program until it is large enough.
  TerminalDisplay display(output, [&keys] { return keys.NowMs(); },
                          [&session]() -> std::optional<bool> {
                            if (!session.TakeRepaint()) return std::nullopt;
                            return session.Fits();
                          });
  SystemClock clock(date.epoch);
  std::unique_ptr<PrinterPort> printer = ChoosePrinterDestination(PrinterSetting());
  // ESC typed while the printer takes nothing ends the wait at once (the
  // printer is then given up), so the run can act on it.
  if (auto* host = dynamic_cast<PrinterDestination*>(printer.get())) {
    host->StopWaitingWhen([&keys] { return keys.EscWaiting(); });
  }
  PosixFileSystem files;
  Console console(Ports{display, keys, clock, *printer, files});
  Program program(console);

  std::string internal_error;
  int status = kExitInternalError;
  try {
    status = RunProgram(program);
    if (status != 0) EndCutPrintJob(console);
    // The last frame is what stays on the terminal, the cursor where the
    // program left it.
    console.Present();
  } catch (const std::exception& error) {
    internal_error = error.what();
  } catch (...) {
    internal_error = "unknown exception";
  }
  session.Restore();
  if (!internal_error.empty()) {
    // The files were not closed: a cleaned copy being staged goes.
    RemoveStagedFiles();
    WriteLine(err_fd, "\r\nstrata: internal error: " + internal_error);
    status = kExitInternalError;
  }
  return status;
}

}  // namespace strata
