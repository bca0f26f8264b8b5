#include "host/printer_destination.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "console/condition.h"
#include "support/raised_by.h"

namespace strata {
namespace {

namespace fs = std::filesystem;
using testing::RaisedBy;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

/// Sends the bytes (a send never raises: the destination gives up for the
/// run instead) and returns the failure of the run so far.
std::optional<Condition> FailureAfter(PrinterDestination& printer, std::string_view bytes) {
  EXPECT_NO_THROW(printer.Send(bytes));
  return printer.failure();
}

class PrinterDestinationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("strata_printer_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  /// Sends a line again and again until the destination gives up (a
  /// command that ended is noticed a moment later); nothing after 5 s.
  std::optional<Condition> SendUntilRefused(PrinterDestination& printer) {
    for (int attempt = 0; attempt < 500; ++attempt) {
      printer.Send(std::string(1000, 'x') + "\r\n");
      if (auto condition = printer.failure()) return condition;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  fs::path dir;
};

TEST_F(PrinterDestinationTest, FileIsCreatedThenAppendedToWithTheBytesUnchanged) {
  const fs::path path = dir / "printer.out";
  const std::string bytes = std::string(
      "\x1b"
      "EHELLO\x1b"
      "F\r\n\f\0\xff",
      13);
  {
    PrinterDestination printer(path.string());
    EXPECT_FALSE(fs::exists(path)) << "opened before the first use";
    printer.Send(bytes);
    printer.Send("more");
  }
  EXPECT_EQ(ReadFile(path), bytes + "more");
  {
    PrinterDestination printer(path.string());
    printer.Send("again");
  }
  EXPECT_EQ(ReadFile(path), bytes + "moreagain");
}

TEST_F(PrinterDestinationTest, UnsetMeansLpt1PrnInTheWorkingDirectory) {
  // In a child process of its own, so that the test program keeps its
  // working directory.
  EXPECT_EXIT(
      {
        if (::chdir(dir.c_str()) != 0) std::_Exit(2);
        {
          PrinterDestination printer(std::nullopt);
          printer.Send("page\f");
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(dir / "LPT1.PRN"), "page\f");
}

TEST_F(PrinterDestinationTest, SettingComesFromTheEnvironment) {
  ::setenv("STRATA_PRINTER", "|lp -o raw", 1);
  EXPECT_EQ(PrinterSetting(), "|lp -o raw");
  ::setenv("STRATA_PRINTER", "", 1);
  EXPECT_EQ(PrinterSetting(), std::nullopt);
  ::unsetenv("STRATA_PRINTER");
  EXPECT_EQ(PrinterSetting(), std::nullopt);
}

TEST_F(PrinterDestinationTest, CommandReceivesTheBytesOnItsInput) {
  const fs::path path = dir / "piped.out";
  {
    PrinterDestination printer("|cat > '" + path.string() + "'; echo noise; echo noise >&2");
    printer.Send("line 1\r\n");
    printer.Send(
        std::string("\x1b"
                    "E\0\x1b"
                    "F\f",
                    6));
  }
  // The command has finished by the time the destination is closed.
  EXPECT_EQ(ReadFile(path), std::string("line 1\r\n\x1b"
                                        "E\0\x1b"
                                        "F\f",
                                        14));
}

TEST_F(PrinterDestinationTest, UnopenableDestinationIsGivenUpForTheRunAndTriedAgainInTheNext) {
  PrinterDestination printer((dir / "no such directory" / "printer").string());
  for (int run = 1; run <= 2; ++run) {
    EXPECT_EQ(FailureAfter(printer, "x"), Condition::kDeviceUnavailable) << run;
    // Given up: the rest of the run's bytes are dropped at once...
    EXPECT_NO_THROW(printer.Send("y")) << run;
    EXPECT_NO_THROW(printer.Send("\f\r\n")) << run;
    // ... and the end of the run reports the failure once.
    EXPECT_EQ(RaisedBy([&] { printer.EndJob(); }), Condition::kDeviceUnavailable) << run;
  }
  EXPECT_EQ(RaisedBy([&] { printer.EndJob(); }), std::nullopt);
}

TEST_F(PrinterDestinationTest, FullDeviceIsAFault) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  PrinterDestination printer("/dev/full");
  EXPECT_EQ(FailureAfter(printer, "x"), Condition::kDeviceFault);
}

TEST_F(PrinterDestinationTest, CommandThatEndsEarlyIsAFaultAndDoesNotKillTheProgram) {
  PrinterDestination printer("|exit 3");
  EXPECT_EQ(SendUntilRefused(printer), Condition::kDeviceFault);
  // Later sends are dropped, and the end of the run says what happened
  // rather than let the bytes vanish unnoticed.
  EXPECT_NO_THROW(printer.Send("x"));
  EXPECT_EQ(RaisedBy([&] { printer.EndJob(); }), Condition::kDeviceFault);
}

TEST_F(PrinterDestinationTest, APrintCommandsEndIsCheckedAtTheEndOfTheRun) {
  struct Case {
    std::string command;
    std::optional<Condition> at_end;
  };
  const std::string out = (dir / "job.out").string();
  const Case cases[] = {
      {"|cat > '" + out + "'", std::nullopt},
      {"|sh -c \"exit 1\"", Condition::kDeviceFault},
      {"|cat >/dev/null; exit 1", Condition::kDeviceFault},
      {"|cat >/dev/null; kill -9 $$", Condition::kDeviceFault},
      {"|strata-no-such-print-command-xyz", Condition::kDeviceUnavailable},
      // Never ends: given up after the time allowed, and ended.
      {"|cat >/dev/null; sleep 30", Condition::kDeviceTimeout},
  };
  for (const Case& c : cases) {
    PrinterDestination printer(c.command, 300);
    // A command that could not run may already refuse this.
    printer.Send("line\r\n");
    EXPECT_EQ(RaisedBy([&] { printer.EndJob(); }), c.at_end) << c.command;
  }
  EXPECT_EQ(ReadFile(out), "line\r\n");
}

TEST_F(PrinterDestinationTest, ASlowPrintCommandThatKeepsReadingGetsTheWholeJob) {
  // 4 KB at a time with a pause between: it takes far longer than the time
  // allowed to read what is still in its pipe when its input is closed, but
  // never that long without taking a byte.
  const fs::path out = dir / "slow.out";
  PrinterDestination printer(
      "|while n=$(dd bs=4096 count=1 status=none | tee -a '" + out.string() +
          "' | wc -c) && [ \"$n\" -gt 0 ]; do sleep 0.1; done",
      1000);
  std::string job;
  for (int line = 0; job.size() < 92880; ++line) job += "PRINT " + std::to_string(line) + "\r\n";
  printer.Send(job);
  EXPECT_EQ(RaisedBy([&] { printer.EndJob(); }), std::nullopt);
  const std::string printed = ReadFile(out);
  EXPECT_EQ(printed.size(), job.size());
  EXPECT_TRUE(printed == job);
}

TEST_F(PrinterDestinationTest, APrintCommandThatStopsReadingOrLeavesBytesUnreadIsNotAGoodJob) {
  struct Case {
    std::string command;
    Condition at_end;
  };
  const Case cases[] = {
      // Takes a little, then nothing more while it lives.
      {"|head -c 1000 >/dev/null; sleep 30", Condition::kDeviceTimeout},
      // Ends well without taking it all.
      {"|head -c 1000 >/dev/null", Condition::kDeviceFault},
  };
  for (const Case& c : cases) {
    PrinterDestination printer(c.command, 300);
    printer.Send(std::string(20000, 'x'));
    EXPECT_EQ(RaisedBy([&] { printer.EndJob(); }), c.at_end) << c.command;
  }
}

TEST_F(PrinterDestinationTest, EachRunIsOneJobOfThePrintCommand) {
  const fs::path out = dir / "jobs.out";
  PrinterDestination printer("|(echo START; cat; echo END) >> '" + out.string() + "'");
  printer.Send("one\n");
  printer.EndJob();
  // The first job is complete before the second begins.
  EXPECT_EQ(ReadFile(out), "START\none\nEND\n");
  printer.Send("two\n");
  printer.Send("three\n");
  printer.EndJob();
  EXPECT_EQ(ReadFile(out), "START\none\nEND\nSTART\ntwo\nthree\nEND\n");
  // A run that printed nothing starts no job.
  printer.EndJob();
  EXPECT_EQ(ReadFile(out), "START\none\nEND\nSTART\ntwo\nthree\nEND\n");
}

TEST_F(PrinterDestinationTest, APipeWhoseReaderWentAwayIsAFaultNotTheEndOfTheProgram) {
  // Without SIGPIPE ignored this test program itself would end here.
  const fs::path pipe = dir / "lp";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PrinterDestination printer(pipe.string(), 200);
  printer.Send("first\r\n");
  ::close(reader);
  EXPECT_EQ(FailureAfter(printer, "second\r\n"), Condition::kDeviceFault);
  EXPECT_EQ(RaisedBy([&] { printer.EndJob(); }), Condition::kDeviceFault);
}

TEST_F(PrinterDestinationTest, APrinterThatTimedOutIsNotWaitedForAgainInTheRun) {
  const fs::path pipe = dir / "lp";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PrinterDestination printer(pipe.string(), 200);
  EXPECT_EQ(FailureAfter(printer, std::string(1 << 20, 'x')), Condition::kDeviceTimeout);
  // Nothing more goes to the pipe: what it holds is what it took before.
  std::size_t taken = 0;
  char buffer[65536];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) taken += static_cast<std::size_t>(n);
  for (int line = 0; line < 100; ++line) {
    EXPECT_NO_THROW(printer.Send(std::string(100, 'y')));
  }
  EXPECT_LE(::read(reader, buffer, sizeof buffer), 0);
  EXPECT_GT(taken, 0u);
  EXPECT_LT(taken, std::size_t{1} << 20);
  EXPECT_EQ(RaisedBy([&] { printer.EndJob(); }), Condition::kDeviceTimeout);
  ::close(reader);
}

TEST_F(PrinterDestinationTest, PrinterThatIsNotThereOrTakesNothingNeverHoldsTheProgramUp) {
  // A named pipe that nobody reads stands for a printer that is switched
  // off: it cannot be opened.
  const fs::path pipe = dir / "lp";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  {
    PrinterDestination printer(pipe.string(), 200);
    EXPECT_EQ(FailureAfter(printer, "x"), Condition::kDeviceUnavailable);
  }
  // One that is read by nobody in the end fills up: a timeout, once the
  // printer has taken nothing for the time allowed.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    PrinterDestination printer(pipe.string(), 200);
    EXPECT_EQ(FailureAfter(printer, std::string(1 << 20, 'x')),
              Condition::kDeviceTimeout);
  }
  ::close(reader);
  // A print command that never reads its input is the same.
  PrinterDestination printer("|sleep 1", 200);
  EXPECT_EQ(FailureAfter(printer, std::string(1 << 20, 'x')), Condition::kDeviceTimeout);
}

TEST_F(PrinterDestinationTest, CommandThatCannotRunIsUnavailable) {
  PrinterDestination printer("|strata-no-such-print-command-xyz");
  // A write may find the input closed before the shell's status is known:
  // the end of the run says which it was.
  EXPECT_TRUE(SendUntilRefused(printer).has_value());
  EXPECT_EQ(RaisedBy([&] { printer.EndJob(); }), Condition::kDeviceUnavailable);
}

}  // namespace
}  // namespace strata
