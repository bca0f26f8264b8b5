#include "host/printer_destination.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "console/condition.h"
#include "host/file_identity.h"
#include "host/pdf_printer.h"

extern char** environ;

namespace strata {
namespace {

int64_t NowMs() {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  return std::chrono::duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

/// The printer condition of a failed write.
Condition WriteConditionOf(int error_number) {
  switch (error_number) {
    case EIO:
      return Condition::kDeviceIoError;
    case ETIMEDOUT:
      return Condition::kDeviceTimeout;
    default:  // EPIPE (the print command ended), ENOSPC, EFBIG, ...
      return Condition::kDeviceFault;
  }
}

/// Whether SIGPIPE was ignored when the program started; known once the
/// printer has ignored it itself.
bool g_sigpipe_ignored_at_start = false;

/// A printer that goes away must give a printer condition, not end the
/// program: from the first use of any destination SIGPIPE is ignored, and a
/// write to a pipe without a reader fails with EPIPE.
void IgnoreSigpipe() {
  static bool done = false;
  if (done) return;
  done = true;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction before {};
  ::sigaction(SIGPIPE, &ignore, &before);
  g_sigpipe_ignored_at_start = before.sa_handler == SIG_IGN;
}

/// The failure of a print command that ended with this status, nothing
/// for a clean end. The shell's 126 and 127 mean it could not be run.
std::optional<Failure> CommandFailureOf(int status) {
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == 0) return std::nullopt;
    if (code == 127) return Failure(Condition::kDeviceUnavailable, "command not found");
    if (code == 126) return Failure(Condition::kDeviceUnavailable, "command cannot be run");
    return Failure(Condition::kDeviceFault, "command exited with status " + std::to_string(code));
  }
  if (WIFSIGNALED(status)) {
    const int signal_number = WTERMSIG(status);
    std::string reason = "command killed by signal " + std::to_string(signal_number);
    if (const char* name = ::strsignal(signal_number)) reason += std::string(" (") + name + ")";
    return Failure(Condition::kDeviceFault, std::move(reason));
  }
  return Failure(Condition::kDeviceFault);
}

}  // namespace

std::optional<std::string> PrinterSetting() {
  const char* value = std::getenv("STRATA_PRINTER");
  if (value == nullptr || value[0] == '\0') return std::nullopt;
  return std::string(value);
}

std::string PrinterName(const std::optional<std::string>& setting) {
  if (!setting) return PrinterDestination::kDefaultFile;
  if (setting->starts_with('|')) return "printer '" + *setting + "'";
  return *setting;
}

std::unique_ptr<PrinterPort> ChoosePrinterDestination(std::optional<std::string> setting) {
  if (setting && !setting->starts_with('|') && IsPdfName(*setting)) {
    return std::make_unique<PdfPrinter>(std::move(*setting));
  }
  return std::make_unique<PrinterDestination>(std::move(setting));
}

PrinterDestination::PrinterDestination(std::optional<std::string> setting, int timeout_ms)
    : setting_(setting ? std::move(*setting) : std::string(kDefaultFile)),
      timeout_ms_(timeout_ms) {}

PrinterDestination::~PrinterDestination() { Close(); }

void PrinterDestination::Send(std::string_view bytes) {
  // Given up for the rest of the run: nothing more is sent, the listing
  // goes on with its pages as if printed, and the end of the run raises the
  // failure.
  if (failed_) return;
  if (fd_ < 0) Open();
  if (command_ > 0) CheckCommand();
  if (failed_) return;
  // The destination is written without waiting; while it takes nothing the
  // program waits for room, until the deadline, which every byte taken
  // moves on.
  int64_t deadline = NowMs() + timeout_ms_;
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (AwaitRoom(deadline)) continue;
        return GiveUp(Failure(Condition::kDeviceTimeout, "took no bytes for " +
                                                             std::to_string(timeout_ms_ / 1000) +
                                                             " seconds"));
      }
      return GiveUp(Failure(WriteConditionOf(errno), errno));
    }
    if (written == 0) return GiveUp(Failure(Condition::kDeviceFault));
    bytes.remove_prefix(static_cast<std::size_t>(written));
    deadline = NowMs() + timeout_ms_;
  }
}

bool PrinterDestination::Writes(const FileIdentity& file) const {
  if (!setting_.empty() && setting_[0] == '|') return false;
  return RegularFileIdentity(setting_) == file;
}

void PrinterDestination::EndJob() {
  const std::optional<Failure> job = Close();
  // A command the shell could not run is "not there", also when a write
  // found its input closed first.
  const std::optional<Failure> failure =
      job == Condition::kDeviceUnavailable ? job : failed_ ? failed_ : job;
  // The next run starts afresh with the destination.
  failed_.reset();
  if (failure) throw *failure;
}

void PrinterDestination::GiveUp(Failure failure) {
  failed_ = std::move(failure);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // A command that is still there gets no more input and is asked to end;
  // the end of the run collects it.
  if (command_ > 0) ::kill(-command_, SIGTERM);
}

bool PrinterDestination::AwaitRoom(int64_t deadline_ms) {
  const int64_t left = deadline_ms - NowMs();
  if (left <= 0) return false;
  // The user wants out (ESC): no printer is waited for then.
  if (stop_waiting_ && stop_waiting_()) return false;
  pollfd ready{fd_, POLLOUT, 0};
  const int result = ::poll(&ready, 1, static_cast<int>(std::min<int64_t>(left, 10)));
  // A device whose driver cannot be waited on says it is ready at once:
  // rest a moment before trying it again.
  if (result != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void PrinterDestination::Open() {
  IgnoreSigpipe();
  if (!setting_.empty() && setting_[0] == '|') {
    StartCommand(setting_.substr(1));
  } else {
    OpenFile(setting_);
  }
}

void PrinterDestination::OpenFile(const std::string& path) {
  // Without waiting: a device or named pipe that nobody takes bytes from is
  // "not there" at once rather than holding the program up.
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd_ < 0) GiveUp(Failure(Condition::kDeviceUnavailable, errno));  // fd_ stays -1
}

void PrinterDestination::StartCommand(const std::string& command) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    return GiveUp(Failure(Condition::kDeviceUnavailable, errno));
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The command gets SIGPIPE as the program got it (the program ignores it
  // only for its own writes); every other signal the program ignored when
  // it started stays ignored, handled ones are reset by the exec. In a
  // process group of its own, the whole command can be ended at once.
  short flags = POSIX_SPAWN_SETPGROUP;
  sigset_t defaults;
  sigemptyset(&defaults);
  if (!g_sigpipe_ignored_at_start) {
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    flags |= POSIX_SPAWN_SETSIGDEF;
  }
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, flags);

  std::string shell = "/bin/sh";
  std::string flag = "-c";
  std::string text = command;
  char* argv[] = {shell.data(), flag.data(), text.data(), nullptr};
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, shell.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_ends[0]);
  if (spawned != 0) {
    ::close(pipe_ends[1]);
    return GiveUp(Failure(Condition::kDeviceUnavailable, spawned));
  }
  fd_ = pipe_ends[1];
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  command_ = child;
  command_status_.reset();
}

void PrinterDestination::CheckCommand() {
  int status = 0;
  if (::waitpid(command_, &status, WNOHANG) != command_) return;
  // The command ended before its input was closed: what is sent now cannot
  // reach it, whatever its status.
  command_ = -1;
  command_status_ = status;
  GiveUp(CommandFailureOf(status).value_or(
      Failure(Condition::kDeviceFault, "command ended before taking every byte")));
}

bool PrinterDestination::AwaitCommandTakingAll() {
  // The bytes still in the pipe: a command that reads slowly is given all
  // the time it needs as long as it keeps taking them.
  int waiting = 0;
  if (::ioctl(fd_, FIONREAD, &waiting) != 0) return true;
  int64_t deadline = NowMs() + timeout_ms_;
  while (waiting > 0) {
    int status = 0;
    const pid_t ended = ::waitpid(command_, &status, WNOHANG);
    if (ended == command_) {
      // Ended before it took everything: what is left never reaches it.
      command_ = -1;
      if (!failed_) {
        failed_ = CommandFailureOf(status).value_or(
            Failure(Condition::kDeviceFault, "command ended before taking every byte"));
      }
      return true;
    }
    // The user wants out (ESC): the job is not waited for then.
    if (NowMs() >= deadline || (stop_waiting_ && stop_waiting_())) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int now_waiting = 0;
    if (::ioctl(fd_, FIONREAD, &now_waiting) != 0) return true;
    if (now_waiting < waiting) deadline = NowMs() + timeout_ms_;
    waiting = now_waiting;
  }
  return true;
}

std::optional<Failure> PrinterDestination::Close() {
  std::optional<Failure> result;
  // A command that takes nothing more for the time any printer is given is
  // not ready, and is ended below.
  bool stalled = false;
  if (fd_ >= 0 && command_ > 0 && !failed_) stalled = !AwaitCommandTakingAll();
  if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR) {
    result = Failure(WriteConditionOf(errno), errno);
  }
  fd_ = -1;
  if (command_ > 0) {
    // The command has all of its input and its end: it finishes the job and
    // ends, within the time any printer is given.
    const int64_t deadline = stalled ? NowMs() : NowMs() + timeout_ms_;
    int status = 0;
    pid_t ended = 0;
    for (;;) {
      ended = ::waitpid(command_, &status, WNOHANG);
      if (ended == command_ || (ended < 0 && errno != EINTR) || NowMs() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ended == command_) {
      command_status_ = status;
    } else if (ended == 0) {
      // Not ended in time: the job is abandoned and the command ended.
      ::kill(-command_, SIGKILL);
      while (::waitpid(command_, &status, 0) < 0 && errno == EINTR) {
      }
      if (!result) {
        const std::string seconds = std::to_string(timeout_ms_ / 1000) + " seconds";
        result = Failure(Condition::kDeviceTimeout, stalled ? "took no bytes for " + seconds
                                                            : "command did not end within " + seconds);
      }
    }
    command_ = -1;
  }
  if (command_status_) {
    if (!result) result = CommandFailureOf(*command_status_);
    command_status_.reset();
  }
  return result;
}

}  // namespace strata
