#include "console/printer_destination.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "console/condition.h"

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

}  // namespace

std::optional<std::string> PrinterSetting() {
  const char* value = std::getenv("STRATA_PRINTER");
  if (value == nullptr || value[0] == '\0') return std::nullopt;
  return std::string(value);
}

PrinterDestination::PrinterDestination(std::optional<std::string> setting, int timeout_ms)
    : setting_(setting ? std::move(*setting) : std::string(kDefaultFile)),
      timeout_ms_(timeout_ms) {}

PrinterDestination::~PrinterDestination() { Close(); }

void PrinterDestination::Send(std::string_view bytes) {
  if (broken_) Raise(*broken_);
  if (fd_ < 0) Open();
  if (command_ > 0) CheckCommand();
  // The destination is written without waiting; while it takes nothing the
  // program waits for room, until the deadline, which every byte taken
  // moves on.
  int64_t deadline = NowMs() + timeout_ms_;
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        AwaitRoom(deadline);
        continue;
      }
      if (errno == EPIPE) broken_ = Condition::kDeviceFault;
      Raise(WriteConditionOf(errno));
    }
    if (written == 0) Raise(Condition::kDeviceFault);
    bytes.remove_prefix(static_cast<std::size_t>(written));
    deadline = NowMs() + timeout_ms_;
  }
}

void PrinterDestination::AwaitRoom(int64_t deadline_ms) {
  const int64_t left = deadline_ms - NowMs();
  if (left <= 0) Raise(Condition::kDeviceTimeout);
  pollfd ready{fd_, POLLOUT, 0};
  const int result = ::poll(&ready, 1, static_cast<int>(std::min<int64_t>(left, 10)));
  // A device whose driver cannot be waited on says it is ready at once:
  // rest a moment before trying it again.
  if (result != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void PrinterDestination::Open() {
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
  if (fd_ < 0) Raise(Condition::kDeviceUnavailable);
}

void PrinterDestination::StartCommand(const std::string& command) {
  // A print command that has gone away must give a printer condition, not
  // end the program with SIGPIPE: a write to it then fails with EPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) Raise(Condition::kDeviceUnavailable);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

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
    Raise(Condition::kDeviceUnavailable);
  }
  fd_ = pipe_ends[1];
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  command_ = child;
}

void PrinterDestination::CheckCommand() {
  int status = 0;
  if (::waitpid(command_, &status, WNOHANG) != command_) return;
  // The command ended before the printer was closed: what is sent now
  // cannot reach it. The shell's 126 and 127 mean it could not be run.
  command_ = -1;
  const bool not_run =
      WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127);
  broken_ = not_run ? Condition::kDeviceUnavailable : Condition::kDeviceFault;
  Raise(*broken_);
}

void PrinterDestination::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (command_ > 0) {
    int status = 0;
    while (::waitpid(command_, &status, 0) < 0 && errno == EINTR) {
    }
    command_ = -1;
  }
}

}  // namespace strata
