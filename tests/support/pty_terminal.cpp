/*
 * Runs the program as a child process, either on a pseudo-terminal or on plain pipes. On the
 * terminal, Pump does all the reading: it keeps the raw output, feeds the screen model and types
 * the model's replies back. The waiting calls pump in short turns while they watch the screen or
 * the child, and Reap records the child's status once it has ended. Output can outlast the child,
 * so they drain what is left after its end. RunWithoutTerminal works apart from this, collecting
 * both output pipes under a single deadline.
 */
#include "support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace strata::testing {
namespace {

std::string BinaryOrDefault(const std::string& binary) {
  if (!binary.empty()) return binary;
#ifdef STRATA_BINARY
  return STRATA_BINARY;
#else
  throw std::logic_error("no program given and STRATA_BINARY is not defined");
#endif
}

int64_t NowMs() {
  using namespace std::chrono;
  // The steady clock keeps deadlines right when the system time is changed.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

/// Decodes a wait status into an exit status, 128 + signal for a signal.
int StatusOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  // A program ended by SIGKILL, signal 9, gives 137, as a shell reports it.
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

/// The modes a fresh pseudo-terminal starts with: cooked, echoing.
termios FreshModes() {
  int master = -1;
  int slave = -1;
  termios modes{};
  // This pair is opened only to read its modes; if that fails, the modes stay all zero.
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    ::tcgetattr(slave, &modes);
    ::close(master);
    ::close(slave);
  }
  return modes;
}

void ApplyEnv(const std::vector<std::string>& env) {
  for (const std::string& entry : env) {
    // "NAME=value" sets a variable and a bare "NAME" removes it. Only the first equals sign
    // splits, so "A=b=c" gives A the value "b=c".
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      ::unsetenv(entry.c_str());
    } else {
      ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
  }
}

}  // namespace

PtyTerminal::PtyTerminal(Options options) : screen_(options.rows, options.cols) {
  // Done before the fork, so that a missing program name throws in the test process and not in the
  // child.
  const std::string binary = BinaryOrDefault(options.binary);
  initial_modes_ = FreshModes();
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.cols);
  pid_ = ::forkpty(&master_, nullptr, &initial_modes_, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    // The child: only calls that are fine after fork until exec.
    if (!options.working_dir.empty() && ::chdir(options.working_dir.c_str()) != 0) ::_exit(127);
    ::setenv("TERM", "xterm-256color", 1);
    // Comes after TERM is set, so the test's entries can override it.
    ApplyEnv(options.env);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    // Must follow the resets above, or a listed SIGINT or SIGPIPE would be back at its default.
    // Ignored signals stay ignored across exec.
    for (int signal_number : options.ignored_signals) ::signal(signal_number, SIG_IGN);
    char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    ::execv(binary.c_str(), argv);
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyTerminal::~PtyTerminal() {
  if (running()) {
    ::kill(pid_, SIGKILL);
    // SIGKILL cannot be caught, so this wait comes to an end, and it leaves no zombie behind.
    Reap(true);
  }
  if (master_ >= 0) ::close(master_);
}

void PtyTerminal::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The terminal's input is full. Reading output meanwhile lets a program that is stuck
      // writing go on and take its input.
      Pump(5);
    } else {
      return;  // the program is gone
    }
  }
}

// Waits up to wait_ms for output, then reads until nothing more is there. The result is true only
// when bytes arrived, which is what ends the draining loops.
bool PtyTerminal::Pump(int wait_ms) {
  pollfd ready{master_, POLLIN, 0};
  if (::poll(&ready, 1, wait_ms) <= 0) return false;
  bool got_any = false;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got > 0) {
      output_.append(buffer, static_cast<std::size_t>(got));
      screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
      got_any = true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;  // nothing more for now (EAGAIN), or the program closed it (EIO)
  }
  if (std::string replies = screen_.TakeReplies(); !replies.empty()) Type(replies);
  if (!got_any) {
    // A hang-up with no data: the program has closed the terminal.
    Reap(false);
    // If the program has closed the terminal but still runs, poll returns at once each time; the
    // short sleep below keeps the callers from spinning.
    if (!running()) return false;
    ::usleep(1000);
  }
  return got_any;
}

// Without block, waitpid gives 0 while the child runs and the status stays unset. Once it is set,
// the first line returns, so the same child is not waited for twice.
void PtyTerminal::Reap(bool block) {
  if (!running()) return;
  int wait_status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid_, &wait_status, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == pid_) status_ = StatusOf(wait_status);
}

template <typename Condition>
bool PtyTerminal::WaitUntil(Condition condition, int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    // Tested before the deadline, so a condition already met succeeds even with a timeout of 0.
    if (condition()) return true;
    if (!running()) {
      // Whatever the program wrote before it ended is all there is.
      while (Pump(0)) {
      }
      return condition();
    }
    const int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    // Turns of at most 20 ms let the loop notice an exit or a passed deadline even when no output
    // comes.
    Pump(static_cast<int>(std::min<int64_t>(left, 20)));
    Reap(false);
  }
}

bool PtyTerminal::WaitForText(std::string_view text, int timeout_ms) {
  return WaitUntil([&] { return screen_.FindRow(text) != 0; }, timeout_ms);
}

bool PtyTerminal::WaitForTextOnRow(int row, std::string_view text, int timeout_ms) {
  return WaitUntil([&] { return screen_.RowText(row).find(text) != std::string::npos; },
                   timeout_ms);
}

bool PtyTerminal::WaitForTextAt(int row, int col, std::string_view text, int timeout_ms) {
  // rfind from position 0 can match only at the start, so the text must begin exactly at col.
  return WaitUntil([&] { return screen_.RowText(row, col).rfind(text, 0) == 0; }, timeout_ms);
}

// Each piece of output starts the quiet time again: with quiet_ms 50 and the last output at 120
// ms, it returns at about 170 ms. It also returns at the timeout, without telling the caller which
// of the two happened.
void PtyTerminal::Settle(int quiet_ms, int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  int64_t last_output = NowMs();
  while (NowMs() < deadline && NowMs() - last_output < quiet_ms) {
    if (Pump(10)) last_output = NowMs();
    Reap(false);
    if (!running()) {
      while (Pump(0)) {
      }
      return;
    }
  }
}

std::optional<int> PtyTerminal::WaitForExit(int timeout_ms) {
  if (!WaitUntil([&] { return !running(); }, timeout_ms)) {
    ::kill(pid_, SIGKILL);
    // Reap stores a status for the killed program, but the caller gets nothing, which marks the
    // timeout.
    Reap(true);
    return std::nullopt;
  }
  // WaitUntil returns without draining when the program had already ended, so the last output is
  // read here.
  while (Pump(0)) {
  }
  return status_;
}

void PtyTerminal::Signal(int signal_number) {
  if (running()) ::kill(pid_, signal_number);
}

// The kernel sends SIGWINCH to the terminal's foreground process group when the size changes.
void PtyTerminal::Resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

// On Linux, asking the master side gives the modes the program has set on its own side.
termios PtyTerminal::CurrentModes() const {
  termios modes{};
  ::tcgetattr(master_, &modes);
  return modes;
}

void PtyTerminal::SetModes(const termios& modes) { ::tcsetattr(master_, TCSANOW, &modes); }

CapturedRun RunWithoutTerminal(const std::string& binary_in, std::string_view stdin_bytes,
                               int timeout_ms) {
  const std::string binary = BinaryOrDefault(binary_in);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    // The child must not keep the write end of its own input pipe, or it would never see the end
    // of its input.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      ::close(fd);
    }
    ::setsid();  // no controlling terminal either
    char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    ::execv(binary.c_str(), argv);
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ::signal(SIGPIPE, SIG_IGN);
  (void)!::write(in_pipe[1], stdin_bytes.data(), stdin_bytes.size());
  ::close(in_pipe[1]);

  CapturedRun run;
  const int64_t deadline = NowMs() + timeout_ms;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_count = 2;
  while (open_count > 0 && NowMs() < deadline) {
    if (::poll(fds, 2, 20) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(fds[i].fd);
        // poll passes over negative descriptors, so a finished pipe can stay in the array.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (const pollfd& p : fds) {
    if (p.fd >= 0) ::close(p.fd);
  }
  int wait_status = 0;
  bool reaped = false;
  // Closed pipes do not prove that the program has ended, so the time left over from reading is
  // spent polling for its exit.
  while (!reaped && NowMs() < deadline) {
    reaped = ::waitpid(pid, &wait_status, WNOHANG) == pid;
    if (!reaped) ::usleep(5000);
  }
  if (!reaped) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &wait_status, 0);
    return run;  // status -1: it did not end in time
  }
  run.status = StatusOf(wait_status);
  return run;
}

}  // namespace strata::testing
