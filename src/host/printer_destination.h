#pragma once
// Where the printer's bytes go on the host, chosen by the environment
// variable STRATA_PRINTER:
//   a path (a file, or a device such as /dev/usb/lp0): opened for appending
//     at the first byte of a run, closed at the end of the run, created
//     when missing;
//   "|command" (for example "|lp -o raw"): the command is started through
//     /bin/sh at the first byte of a run and receives the bytes on its
//     standard input (its own output is discarded, so it cannot disturb the
//     screen); at the end of the run its input is closed and it is waited
//     for, so each run is one job;
//   a path ending in ".pdf" (any letter case): a PDF file of the printout
//     (pdf_printer.h), written at the end of every run and holding
//     everything printed since the program started;
//   unset or empty: the file LPT1.PRN in the working directory.
// The bytes arrive unchanged and in order. A destination that cannot be
// opened raises "Device unavailable"; one that stops taking bytes raises
// "Device fault", "Device I/O error" or, when it has taken nothing for a
// while (a printer that is not ready, a command that does not read),
// "Device timeout". The program never waits on it for longer than that.
//
// A failure does not stop the run: the printer is given up for the rest of
// it (the bytes are dropped at once, so a printer that is not ready costs
// one timeout, not one per line), and the end of the run (EndJob) raises
// the first failure. A command that ends with a status other than 0 or by
// a signal is "Device fault" (126 and 127, the shell's "cannot run", are
// "Device unavailable"), one that does not end in time "Device timeout".
// A printer that goes away (a pipe whose reader ended) never ends the
// program with SIGPIPE.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/condition.h"
#include "console/ports.h"

namespace strata {

/// The value of STRATA_PRINTER, nothing when it is unset or empty.
std::optional<std::string> PrinterSetting();

/// The destination a setting names in messages: its path, or "printer
/// '|command'".
std::string PrinterName(const std::optional<std::string>& setting);

/// The destination a setting names: a PdfPrinter for a path ending in
/// ".pdf", else a PrinterDestination.
std::unique_ptr<PrinterPort> ChoosePrinterDestination(std::optional<std::string> setting);

class PrinterDestination : public PrinterPort {
 public:
  /// The file used when no destination is set.
  static constexpr const char* kDefaultFile = "LPT1.PRN";

  /// How long a destination may take no byte, and a print command take to
  /// end once it has taken all of its input, before it counts as not
  /// ready.
  static constexpr int kTimeoutMs = 10000;

  explicit PrinterDestination(std::optional<std::string> setting, int timeout_ms = kTimeoutMs);
  /// Ends a job still open (as EndJob, without raising).
  ~PrinterDestination() override;
  PrinterDestination(const PrinterDestination&) = delete;
  PrinterDestination& operator=(const PrinterDestination&) = delete;

  /// Never raises: a failure gives the printer up for the run (EndJob).
  void Send(std::string_view bytes) override;
  /// A test that cuts a wait for the printer short (ESC typed): the
  /// printer then counts as not ready at once.
  void StopWaitingWhen(std::function<bool()> stop) { stop_waiting_ = std::move(stop); }
  /// The first failure of the run so far.
  std::optional<Condition> failure() const {
    return failed_ ? std::optional<Condition>(failed_->condition()) : std::nullopt;
  }
  /// Closes the destination and waits for a print command to end, at most
  /// the timeout; raises the run's first failure, else the job's own.
  void EndJob() override;
  /// The setting, or the default file.
  std::string Name() const override { return setting_; }
  /// The file the destination appends to, as its path names it now; never
  /// for a print command.
  bool Writes(const FileIdentity& file) const override;

 private:
  void Open();
  void OpenFile(const std::string& path);
  void StartCommand(const std::string& command);
  /// Notes the first failure of the run and gives the destination up.
  void GiveUp(Failure failure);
  /// Gives up when the print command has already ended.
  void CheckCommand();
  /// Waits while the print command takes what is still in its pipe, for
  /// as long as it keeps taking bytes; false when it took none for the
  /// timeout.
  bool AwaitCommandTakingAll();
  /// Closes the descriptor and ends the command: the condition of a job
  /// that did not finish well, or nothing.
  std::optional<Failure> Close();
  /// Waits a moment for the destination to take bytes again; false at the
  /// deadline.
  bool AwaitRoom(int64_t deadline_ms);

  std::string setting_;
  int timeout_ms_;
  int fd_ = -1;
  pid_t command_ = -1;
  // The command's exit status, once it has been reaped before the close.
  std::optional<int> command_status_;
  std::function<bool()> stop_waiting_;
  // The first failure of this run: every later byte is dropped.
  std::optional<Failure> failed_;
};

}  // namespace strata
