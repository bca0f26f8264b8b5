#include "host/terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace strata {

void FdOutputSink::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A terminal that reads slowly: wait until it takes more.
      pollfd ready{fd_, POLLOUT, 0};
      ::poll(&ready, 1, 100);
      continue;
    }
    return;  // the terminal is gone
  }
}

}  // namespace strata
