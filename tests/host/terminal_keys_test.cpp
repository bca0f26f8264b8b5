#include "host/terminal_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace strata {
namespace {

/// A pseudo-terminal in raw mode with reads that return at once; it is no
/// controlling terminal of this process, so hanging it up sends no signal.
struct RawPty {
  RawPty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    termios modes{};
    ::tcgetattr(slave, &modes);
    ::cfmakeraw(&modes);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    ::tcsetattr(slave, TCSANOW, &modes);
  }
  ~RawPty() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  int master = -1;
  int slave = -1;
};

TEST(TerminalKeysTest, TypedBytesArriveInOrderAndNothingWaitsWithoutThem) {
  RawPty pty;
  ASSERT_GE(pty.slave, 0);
  TerminalKeys keys(pty.slave);
  EXPECT_EQ(keys.ReadByte(), std::nullopt);
  ASSERT_EQ(::write(pty.master, "ab", 2), 2);
  keys.Idle();  // returns as soon as the bytes are there
  EXPECT_EQ(keys.ReadByte(), 'a');
  EXPECT_EQ(keys.ReadByte(), 'b');
  EXPECT_EQ(keys.ReadByte(), std::nullopt);
}

TEST(TerminalKeysTest, ATerminalThatHangsUpEndsAnIdlePollingLoop) {
  RawPty pty;
  ASSERT_GE(pty.slave, 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A program waiting for a key; it must not wait on for a terminal
    // that is gone.
    ::close(pty.master);
    pty.master = -1;
    TerminalKeys keys(pty.slave);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < give_up) {
      keys.ReadByte();
      keys.Idle();
    }
    ::_exit(0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::close(pty.master);
  pty.master = -1;
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP)
      << "the polling loop went on after the hang-up";
}

}  // namespace
}  // namespace strata
