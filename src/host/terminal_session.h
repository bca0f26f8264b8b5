#pragma once
// The user's terminal from taking it over to giving it back. While the
// program runs the terminal is in raw mode (bytes arrive one by one,
// unechoed, reads never wait, Ctrl-C is an ordinary byte), its automatic
// wrap is off and its cursor hidden. On every way out (a normal end, an
// exception, SIGTERM, SIGHUP, SIGINT or SIGQUIT arriving as a signal) the
// modes are restored, the cursor shown, the scrolling region and the
// colours reset, and a fresh line begun below the picture; what the screen
// showed stays above it. A change of the window's size is noted for a
// repaint, and a stop (SIGTSTP) gives the terminal back until the program
// continues. Whenever it continues (SIGCONT, also after
// a SIGSTOP it could not see) it takes raw mode again and repaints. A
// signal that was ignored when the session began stays ignored.

#include <string>

namespace strata {

/// Why the program cannot run on these descriptors, as a one-line
/// message; empty when it can. Both must be a terminal of at least 80
/// columns and 25 rows.
std::string CheckTerminal(int in_fd, int out_fd);

class TerminalSession {
 public:
  /// The terminal needs at least this many columns and rows.
  static constexpr int kMinColumns = 80;
  static constexpr int kMinRows = 25;

  /// Takes the snapshot of the terminal's modes (once, before changing
  /// anything), enters raw mode and installs the signal handlers. One
  /// session at a time. on_abrupt_end, when given, is called when a signal
  /// or an uncaught exception ends the program; it must be safe in a
  /// signal handler.
  TerminalSession(int in_fd, int out_fd, void (*on_abrupt_end)() = nullptr);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  /// Gives the terminal back: modes, visible cursor, automatic wrap,
  /// scrolling region, colours, and the cursor on a fresh line below row
  /// 25. Only the first call (or signal) does it.
  void Restore();

  /// True once after the terminal's size changed or the program continued
  /// after a stop: what it shows must be painted again.
  bool TakeRepaint();
  /// Whether the terminal has at least kMinColumns and kMinRows now (a size
  /// it does not tell counts as enough).
  bool Fits() const;
};

}  // namespace strata
