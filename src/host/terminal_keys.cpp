#include "host/terminal_keys.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace strata {

std::optional<uint8_t> TerminalKeys::ReadByte() {
  if (next_ == end_) {
    ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) HangUp();
    if (got <= 0) return std::nullopt;
    next_ = 0;
    end_ = static_cast<std::size_t>(got);
  }
  return buffer_[next_++];
}

int64_t TerminalKeys::NowMs() {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  return std::chrono::duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TerminalKeys::Idle() {
  if (next_ != end_) {
    // Bytes already taken in wait for the program; a short rest only.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return;
  }
  const int64_t start = NowMs();
  pollfd ready{fd_, POLLIN, 0};
  int result = ::poll(&ready, 1, kIdleMs);
  if (result > 0 && (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    // A terminal that hung up also reports input, which reads as nothing:
    // keys still on their way are kept, an empty read means it is gone.
    ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) HangUp();
    next_ = 0;
    end_ = static_cast<std::size_t>(got);
    return;
  }
  // Keys typed while the program only watches the clock stay unread; rest
  // a moment rather than spin on them.
  if (result > 0 && NowMs() - start < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool TerminalKeys::EscWaiting() {
  if (next_ == end_) {
    ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got <= 0) return false;
    next_ = 0;
    end_ = static_cast<std::size_t>(got);
  }
  for (std::size_t i = next_; i < end_; ++i) {
    if (buffer_[i] != 27) continue;
    // ESC [ and ESC O begin the keys that send sequences.
    if (i + 1 == end_ || (buffer_[i + 1] != '[' && buffer_[i + 1] != 'O')) return true;
  }
  return false;
}

void TerminalKeys::HangUp() {
  ::raise(SIGHUP);
  // SIGHUP was ignored by whoever started the program: end anyway.
  std::_Exit(1);
}

}  // namespace strata
