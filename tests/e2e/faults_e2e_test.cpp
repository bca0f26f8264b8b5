// The real program in a pseudo-terminal meeting printers that fail or go
// away and signals from outside: it never dies of SIGPIPE, never reports a
// failed print job as printed, gives a failed printer up once, keeps a
// signal that was ignored when it started ignored, and takes the terminal
// back after a stop it could not see.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/pty_terminal.h"

namespace strata::testing {
namespace {

namespace fs = std::filesystem;

const std::string kDown = "\x1b[B";

class FaultsEndToEnd : public ::testing::Test {
 protected:
  FaultsEndToEnd() {
    std::string pattern = (fs::temp_directory_path() / "strata-faults-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    // Three hundred lines: several pages of listing.
    std::ofstream source(dir_ / "LONG.BAS", std::ios::binary);
    for (int i = 0; i < 300; ++i) source << "PRINT " << i << "\r\n";
    // More printer bytes than a pipe holds.
    std::ofstream huge(dir_ / "HUGE.BAS", std::ios::binary);
    for (int i = 0; i < 5000; ++i) huge << "PRINT \"" << std::string(60, 'x') << "\"\r\n";
  }
  ~FaultsEndToEnd() override { fs::remove_all(dir_); }

  PtyTerminal::Options WithPrinter(const std::string& printer) const {
    PtyTerminal::Options options;
    options.working_dir = dir_.string();
    options.env = {"STRATA_PRINTER=" + printer};
    return options;
  }

  /// Starts the print job over LONG.BAS (or another) from the menu.
  static void StartPrintJob(PtyTerminal& term, const std::string& name = "LONG") {
    ASSERT_TRUE(term.WaitForText("Exit The Program"));
    term.Type(kDown + "\r");
    ASSERT_TRUE(term.WaitForTextAt(21, 15, "Enter Source Filename > "));
    term.Type(name + "\r");
  }

  /// The print job ends with its closing screen, row 23 saying that the
  /// listing could not be printed and why; the program goes on to the menu.
  static void ExpectNotPrinted(PtyTerminal& term, const std::string& condition) {
    ASSERT_TRUE(term.WaitForTextAt(25, 27, "PRESS ANY KEY TO CONTINUE!", 30000)) << condition;
    std::string row = term.screen().RowText(23);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_NE(row.find("YOUR LISTING COULD NOT BE PRINTED"), std::string::npos) << row;
    EXPECT_TRUE(row.ends_with(": " + condition)) << row;
    EXPECT_FALSE(term.WaitForText("Hit any key to return to system", 10)) << condition;
    term.Type("x");
    ASSERT_TRUE(term.WaitForText("Exit The Program"));
    term.Type(kDown + kDown + kDown + kDown + "\r");
    EXPECT_EQ(term.WaitForExit(), 0) << condition;
    const termios modes = term.CurrentModes();
    EXPECT_TRUE(modes.c_lflag & ICANON) << "terminal left in raw mode";
  }

  fs::path dir_;
};

TEST_F(FaultsEndToEnd, APrinterPipeWhoseReaderEndsIsADeviceFaultNotSigpipe) {
  const fs::path pipe = dir_ / "lp";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The printer reads the first bytes and goes away.
  std::thread reader([&] {
    const int fd = ::open(pipe.c_str(), O_RDONLY);
    if (fd < 0) return;
    char buffer[64];
    ::read(fd, buffer, sizeof buffer);
    ::close(fd);
  });
  PtyTerminal term(WithPrinter(pipe.string()));
  StartPrintJob(term, "HUGE");
  ExpectNotPrinted(term, "Device fault");
  reader.join();
}

TEST_F(FaultsEndToEnd, APdfPrinterThatIsANamedPipeNeverHoldsTheProgramUp) {
  const fs::path pipe = dir_ / "lp.pdf";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  {
    // Nobody reads it: not there, and row 23 says so at once.
    PtyTerminal term(WithPrinter(pipe.string()));
    StartPrintJob(term);
    ExpectNotPrinted(term, "Device unavailable");
  }
  // A reader that takes the first bytes and goes away: a fault, not the end
  // of the program by SIGPIPE with the terminal left raw.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETFL, 0);
  std::thread leaving([reader] {
    char buffer[64];
    for (int wait = 0; wait < 30000 && ::read(reader, buffer, sizeof buffer) <= 0; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(reader);
  });
  PtyTerminal term(WithPrinter(pipe.string()));
  StartPrintJob(term, "HUGE");
  ExpectNotPrinted(term, "Device fault");
  leaving.join();
}

TEST_F(FaultsEndToEnd, APrinterThatIsTheSourceIsRefusedAtThePromptBeforeAnythingIsPrinted) {
  const fs::path source = dir_ / "LONG.BAS";
  const auto size = fs::file_size(source);
  PtyTerminal term(WithPrinter(source.string()));
  StartPrintJob(term);
  EXPECT_TRUE(term.WaitForText("THAT FILE IS THE INPUT AND THE OUTPUT!!"));
  // Asked again, as for a missing file; an empty name ends the program.
  ASSERT_TRUE(term.WaitForTextAt(21, 15, "Enter Source Filename > "));
  term.Type("\r");
  EXPECT_EQ(term.WaitForExit(), 0);
  EXPECT_EQ(fs::file_size(source), size);
}

TEST_F(FaultsEndToEnd, APrintCommandThatFailsIsReportedNotShownAsPrinted) {
  for (const std::string command :
       {"|sh -c \"exit 1\"", "|cat >/dev/null; exit 1", "|strata-no-such-print-command-xyz"}) {
    SCOPED_TRACE(command);
    PtyTerminal term(WithPrinter(command));
    StartPrintJob(term);
    ExpectNotPrinted(
        term, command.find("no-such") != std::string::npos ? "Device unavailable" : "Device fault");
  }
}

TEST_F(FaultsEndToEnd, APrintCommandIsWaitedForAtTheEndOfItsRun) {
  // The job is complete when the closing screen shows, not only when the
  // program ends.
  const fs::path out = dir_ / "job.out";
  PtyTerminal term(WithPrinter("|sleep 0.3; cat > '" + out.string() + "'"));
  StartPrintJob(term);
  ASSERT_TRUE(term.WaitForTextAt(25, 27, "PRESS ANY KEY TO CONTINUE!"));
  std::ifstream in(out, std::ios::binary);
  const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(printed.ends_with("\f\r\n")) << printed.size();
  term.Type("x");
  ASSERT_TRUE(term.WaitForText("Exit The Program"));
  term.Type(kDown + kDown + kDown + kDown + "\r");
  EXPECT_EQ(term.WaitForExit(), 0);
}

TEST_F(FaultsEndToEnd, AFailedPrinterIsGivenUpOnceAndThePagesCountOn) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const std::string& printer : {std::string("/dev/full"), (dir_ / "no dir" / "lp").string()}) {
    SCOPED_TRACE(printer);
    PtyTerminal term(WithPrinter(printer));
    StartPrintJob(term);
    ASSERT_TRUE(term.WaitForTextAt(25, 27, "PRESS ANY KEY TO CONTINUE!", 30000));
    // 300 lines make six pages and the index a seventh, whose header is
    // still on the screen: no header for every line.
    EXPECT_TRUE(term.WaitForText("LONG.BAS", 100));
    EXPECT_TRUE(term.WaitForText(" PAGE# 7 ", 100));
    ExpectNotPrinted(term, printer == "/dev/full" ? "Device fault" : "Device unavailable");
  }
}

TEST_F(FaultsEndToEnd, APrinterThatTakesNothingCostsOneTimeoutNotOnePerLine) {
  // A named pipe held open by a reader that never reads: it fills after a
  // few hundred lines.
  const fs::path pipe = dir_ / "lp";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PtyTerminal term(WithPrinter(pipe.string()));
  StartPrintJob(term, "HUGE");
  // One timeout of ten seconds, then the listing runs on to its end (ten
  // seconds for every later line would take hours).
  ExpectNotPrinted(term, "Device timeout");
  ::close(reader);
}

TEST_F(FaultsEndToEnd, EscCutsTheWaitForAPrinterThatTakesNothingShort) {
  const fs::path pipe = dir_ / "lp";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PtyTerminal term(WithPrinter(pipe.string()));
  StartPrintJob(term, "HUGE");
  // The pipe fills up and the program waits for the printer.
  int waiting = 0;
  for (int tries = 0; tries < 500 && waiting < 60000; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::ioctl(reader, FIONREAD, &waiting);
  }
  ASSERT_GE(waiting, 60000);
  term.Type("\x1b");
  // Well before the ten seconds a printer is given, the failure is told:
  // in the error report when the run meets the ESC, or on row 23 of the
  // closing screen when the run, no longer held up, reaches its end before
  // the ESC is told from the start of a key (the ESC then goes on to the
  // menu).
  bool report = false;
  bool menu = false;
  for (int tries = 0; tries < 50 && !report && !menu; ++tries) {
    report = term.WaitForText("Hit any key to return to system", 50);
    menu = !report && term.WaitForText("Exit The Program", 50);
  }
  ASSERT_TRUE(report || menu) << term.screen().ScreenText();
  if (report) {
    EXPECT_TRUE(term.WaitForText("Device timeout while ending the print job", 100));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    term.Type("x");
    EXPECT_EQ(term.WaitForExit(), 255);
  } else {
    // The row was shown for a moment: its cells went out in one stretch.
    EXPECT_NE(term.output().find("YOUR LISTING COULD NOT BE PRINTED TO "), std::string::npos);
    EXPECT_NE(term.output().find(": Device timeout"), std::string::npos);
    term.Type(kDown + kDown + kDown + kDown + "\r");
    EXPECT_EQ(term.WaitForExit(), 0);
  }
  ::close(reader);
}

TEST_F(FaultsEndToEnd, ASignalIgnoredAtTheStartStaysIgnored) {
  PtyTerminal::Options options;
  options.working_dir = dir_.string();
  options.ignored_signals = {SIGHUP, SIGINT};
  PtyTerminal term(options);
  ASSERT_TRUE(term.WaitForText("Exit The Program"));
  term.Settle();
  term.Signal(SIGHUP);
  term.Signal(SIGINT);
  term.Settle(300);
  EXPECT_TRUE(term.running());
  term.Type(kDown + kDown + kDown + kDown + "\r");
  EXPECT_EQ(term.WaitForExit(), 0);
}

TEST_F(FaultsEndToEnd, StoppedFromOutsideAndContinuedItTakesTheTerminalBack) {
  PtyTerminal::Options options;
  options.working_dir = dir_.string();
  PtyTerminal term(options);
  ASSERT_TRUE(term.WaitForText("Exit The Program"));
  term.Settle();
  term.Signal(SIGSTOP);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The shell gets the terminal back in its own modes, then continues the
  // program (fg).
  term.SetModes(term.initial_modes());
  const std::size_t before = term.output().size();
  term.Signal(SIGCONT);
  term.Settle(300);
  const termios modes = term.CurrentModes();
  EXPECT_FALSE(modes.c_lflag & ICANON);
  EXPECT_FALSE(modes.c_lflag & ECHO);
  EXPECT_FALSE(modes.c_lflag & ISIG);
  // Painted again in full.
  EXPECT_NE(term.output().find("\x1b[2J", before), std::string::npos);
  EXPECT_EQ(term.screen().RowText(17, 31, 46), "Exit The Program");
  term.Type(kDown + kDown + kDown + kDown + "\r");
  EXPECT_EQ(term.WaitForExit(), 0);
}

}  // namespace
}  // namespace strata::testing
