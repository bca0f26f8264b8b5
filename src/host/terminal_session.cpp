#include "host/terminal_session.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace strata {
namespace {

// The session's state lives at namespace level because the signal
// handlers reach it; a handler only touches these, and only with calls
// that are safe in a handler (write, tcsetattr, sigaction, raise).
struct SessionState {
  int in_fd = -1;
  int out_fd = -1;
  termios original{};
  termios raw{};
  std::atomic<bool> active{false};  // taken over and not yet restored
  std::atomic<bool> repaint{false};
  void (*on_abrupt_end)() = nullptr;
};
SessionState g_session;

static_assert(std::atomic<bool>::is_always_lock_free);

// Cancels an escape sequence the program may have been in the middle of
// writing, resets the scrolling region and the colours, turns automatic
// wrap and the cursor back on, and begins a fresh line below the picture's
// row 25 (the terminal scrolls when that is its last row), so that what
// comes next (the shell's prompt) stands below what the program showed.
constexpr char kGiveBack[] = "\x18\x1b[r\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H\r\n";
// Automatic wrap off (the model wraps), cursor hidden.
constexpr char kTakeOver[] = "\x1b[?7l\x1b[?25l";

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t written = ::write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

/// Hands the terminal back without the once-only guard (for a stop).
void GiveBack(int when) {
  WriteAll(g_session.out_fd, kGiveBack, sizeof kGiveBack - 1);
  ::tcsetattr(g_session.in_fd, when, &g_session.original);
}

void TakeOver() {
  ::tcsetattr(g_session.in_fd, TCSANOW, &g_session.raw);
  WriteAll(g_session.out_fd, kTakeOver, sizeof kTakeOver - 1);
}

/// The once-only restore, from the program or from a handler.
void RestoreOnce(int when) {
  if (g_session.active.exchange(false)) GiveBack(when);
}

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  RestoreOnce(TCSANOW);
  if (g_session.on_abrupt_end != nullptr) g_session.on_abrupt_end();
  // End the way the signal would have ended the program: with the default
  // action, delivered as soon as this handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal_number, &fallback, nullptr);
  ::raise(signal_number);
  errno = saved_errno;
}

void OnResize(int) { g_session.repaint.store(true); }

void InstallHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

/// The signals the session handles. One that was ignored when the session
/// began stays ignored, as a Unix program should (under nohup a hang-up
/// does not end it); the others get their handler, and the disposition
/// they had is given back at the end.
struct HandledSignal {
  int number;
  void (*handler)(int);
  bool ignored_at_start = false;
};

void OnStop(int);
void OnContinue(int);

HandledSignal g_handled[] = {
    {SIGTERM, OnEndingSignal}, {SIGHUP, OnEndingSignal}, {SIGINT, OnEndingSignal},
    {SIGQUIT, OnEndingSignal}, {SIGWINCH, OnResize},     {SIGTSTP, OnStop},
    {SIGCONT, OnContinue},
};

bool IgnoredNow(int signal_number) {
  struct sigaction current {};
  ::sigaction(signal_number, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

/// Continued after a stop the program could not see (SIGSTOP from outside)
/// or after its own: whoever had the terminal meanwhile may have left it in
/// other modes, so raw mode is taken again and the screen painted anew.
void OnContinue(int) {
  const int saved_errno = errno;
  if (g_session.active.load()) {
    TakeOver();
    g_session.repaint.store(true);
  }
  errno = saved_errno;
}

void OnStop(int) {
  const int saved_errno = errno;
  const bool active = g_session.active.load();
  if (active) GiveBack(TCSANOW);
  // Stop for real: the default action, with the signal let through.
  InstallHandler(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  // Here the program continues (SIGCONT).
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  InstallHandler(SIGTSTP, OnStop);
  if (active && g_session.active.load()) {
    TakeOver();
    g_session.repaint.store(true);
  }
  errno = saved_errno;
}

void RestoreAtExit() { RestoreOnce(TCSADRAIN); }

std::terminate_handler g_previous_terminate = nullptr;

void RestoreOnTerminate() {
  RestoreOnce(TCSADRAIN);
  if (g_session.on_abrupt_end != nullptr) g_session.on_abrupt_end();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace

std::string CheckTerminal(int in_fd, int out_fd) {
  if (!::isatty(in_fd) || !::isatty(out_fd)) {
    return "strata: standard input and standard output must be a terminal";
  }
  winsize size{};
  if (::ioctl(out_fd, TIOCGWINSZ, &size) == 0 && (size.ws_col != 0 || size.ws_row != 0) &&
      (size.ws_col < TerminalSession::kMinColumns || size.ws_row < TerminalSession::kMinRows)) {
    return "strata: the terminal must be at least 80 columns by 25 rows, this one has " +
           std::to_string(size.ws_col) + " by " + std::to_string(size.ws_row);
  }
  return "";
}

TerminalSession::TerminalSession(int in_fd, int out_fd, void (*on_abrupt_end)()) {
  g_session.in_fd = in_fd;
  g_session.out_fd = out_fd;
  g_session.on_abrupt_end = on_abrupt_end;
  ::tcgetattr(in_fd, &g_session.original);
  termios raw = g_session.original;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // Reads return at once with whatever has arrived, possibly nothing.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  g_session.raw = raw;

  for (HandledSignal& handled : g_handled) {
    handled.ignored_at_start = IgnoredNow(handled.number);
    if (!handled.ignored_at_start) InstallHandler(handled.number, handled.handler);
  }
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(RestoreAtExit);
    g_previous_terminate = std::set_terminate(RestoreOnTerminate);
  }

  g_session.active.store(true);
  TakeOver();
}

TerminalSession::~TerminalSession() {
  Restore();
  for (const HandledSignal& handled : g_handled) {
    if (!handled.ignored_at_start) InstallHandler(handled.number, SIG_DFL);
  }
}

void TerminalSession::Restore() { RestoreOnce(TCSADRAIN); }

bool TerminalSession::TakeRepaint() { return g_session.repaint.exchange(false); }

bool TerminalSession::Fits() const {
  winsize size{};
  if (::ioctl(g_session.out_fd, TIOCGWINSZ, &size) != 0 || (size.ws_col == 0 && size.ws_row == 0)) {
    return true;
  }
  return size.ws_col >= kMinColumns && size.ws_row >= kMinRows;
}

}  // namespace strata
