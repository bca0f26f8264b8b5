#pragma once
// The real strata binary in a pseudo-terminal, for end-to-end tests. Its
// output is fed into a VirtualTerminal (libvterm) of the same size; the
// test types bytes as a terminal would send them ("\x1b[B" is the down
// arrow, "\r" Enter), waits for texts to appear and for the exit status,
// and reads the screen cell by cell. Every wait has a timeout: a test
// fails, it never hangs.
//
//   PtyTerminal term({.working_dir = dir});
//   ASSERT_TRUE(term.WaitForText("Exit The Program"));
//   term.Type("\x1b[B\r");
//   EXPECT_EQ(term.WaitForExit(), 0);

#include <sys/types.h>
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/virtual_terminal.h"

namespace strata::testing {

class PtyTerminal {
 public:
  struct Options {
    int rows = 25;
    int cols = 80;
    /// The program's working directory; empty: the test's own.
    std::string working_dir;
    /// Changes to the inherited environment: "NAME=VALUE" sets, "NAME"
    /// alone removes.
    std::vector<std::string> env;
    /// The program; empty: the strata binary of this build.
    std::string binary;
    /// Signals the program finds ignored when it starts (as under nohup).
    std::vector<int> ignored_signals;
  };

  /// Starts the program. A program that cannot be started exits with 127.
  explicit PtyTerminal(Options options);
  PtyTerminal() : PtyTerminal(Options{}) {}
  /// Kills the program if it still runs.
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  /// Sends bytes to the program as typed keys.
  void Type(std::string_view bytes);

  /// Takes in the program's output until the screen shows text (UTF-8)
  /// somewhere, or on the given row (1-based), or starting at row and
  /// column. False after timeout_ms, or when the program ended without it.
  bool WaitForText(std::string_view text, int timeout_ms = kDefaultTimeoutMs);
  bool WaitForTextOnRow(int row, std::string_view text, int timeout_ms = kDefaultTimeoutMs);
  bool WaitForTextAt(int row, int col, std::string_view text, int timeout_ms = kDefaultTimeoutMs);
  /// Takes in output until the program has written nothing for quiet_ms
  /// (or timeout_ms passed).
  void Settle(int quiet_ms = 150, int timeout_ms = kDefaultTimeoutMs);

  /// Waits for the program to end, taking in all its output. The exit
  /// status, 128 + the signal for a program ended by a signal, or nothing
  /// after timeout_ms (the program is then killed).
  std::optional<int> WaitForExit(int timeout_ms = kDefaultTimeoutMs);

  /// Sends a signal to the program.
  void Signal(int signal_number);
  /// The terminal's size changes (the program gets SIGWINCH); the virtual
  /// screen keeps its size.
  void Resize(int rows, int cols);

  const VirtualTerminal& screen() const { return screen_; }
  /// Every byte the program wrote so far.
  const std::string& output() const { return output_; }
  /// The terminal modes the program started with and those it has now.
  const termios& initial_modes() const { return initial_modes_; }
  termios CurrentModes() const;
  /// Sets the terminal's modes from outside, as a shell does for a job it
  /// continues.
  void SetModes(const termios& modes);
  bool running() const { return !status_.has_value(); }
  pid_t pid() const { return pid_; }

  static constexpr int kDefaultTimeoutMs = 10000;

 private:
  /// Reads what is there (waiting up to wait_ms for something); false when
  /// nothing came.
  bool Pump(int wait_ms);
  void Reap(bool block);
  template <typename Condition>
  bool WaitUntil(Condition condition, int timeout_ms);

  VirtualTerminal screen_;
  int master_ = -1;
  pid_t pid_ = -1;
  termios initial_modes_{};
  std::optional<int> status_;
  std::string output_;
};

/// What a program run without a terminal did.
struct CapturedRun {
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs the program (empty: the strata binary) with standard input from
/// stdin_bytes through a pipe and standard output and error captured.
CapturedRun RunWithoutTerminal(const std::string& binary, std::string_view stdin_bytes,
                               int timeout_ms = PtyTerminal::kDefaultTimeoutMs);

}  // namespace strata::testing
