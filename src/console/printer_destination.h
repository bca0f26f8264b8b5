#pragma once
// Where the printer's bytes go on the host, chosen by the environment
// variable STRATA_PRINTER:
//   a path (a file, or a device such as /dev/usb/lp0): opened for appending
//     at the first use, created when missing;
//   "|command" (for example "|lp -o raw"): the command is started through
//     /bin/sh at the first use and receives the bytes on its standard input
//     (its own output is discarded, so it cannot disturb the screen);
//   unset or empty: the file LPT1.PRN in the working directory.
// The bytes arrive unchanged and in order. A destination that cannot be
// opened raises "Device unavailable"; one that stops taking bytes raises
// "Device fault", "Device I/O error" or, when it has taken nothing for a
// while (a printer that is not ready, a command that does not read),
// "Device timeout". The program never waits on it for longer than that.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/ports.h"
#include "console/condition.h"

namespace strata {

/// The value of STRATA_PRINTER, nothing when it is unset or empty.
std::optional<std::string> PrinterSetting();

class PrinterDestination : public PrinterPort {
 public:
  /// The file used when no destination is set.
  static constexpr const char* kDefaultFile = "LPT1.PRN";

  /// How long a destination may take no byte before it counts as not ready.
  static constexpr int kTimeoutMs = 10000;

  explicit PrinterDestination(std::optional<std::string> setting, int timeout_ms = kTimeoutMs);
  /// Closes the destination; a print command is given the end of its input
  /// and waited for, so the job is complete when the program ends.
  ~PrinterDestination() override;
  PrinterDestination(const PrinterDestination&) = delete;
  PrinterDestination& operator=(const PrinterDestination&) = delete;

  void Send(std::string_view bytes) override;

 private:
  void Open();
  void OpenFile(const std::string& path);
  void StartCommand(const std::string& command);
  /// Raises when the print command has already ended.
  void CheckCommand();
  void Close();
  /// Waits until the destination takes bytes again; raises "Device timeout"
  /// at the deadline.
  void AwaitRoom(int64_t deadline_ms);

  std::string setting_;
  int timeout_ms_;
  int fd_ = -1;
  pid_t command_ = -1;
  // Set once a print command has ended early: every later send fails so.
  std::optional<Condition> broken_;
};

}  // namespace strata
