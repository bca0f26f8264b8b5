#include "console/printer_destination.h"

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

namespace strata {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

/// The condition a call raises, or nothing.
template <typename Action>
std::optional<Condition> RaisedBy(Action action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.condition();
  }
  return std::nullopt;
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

  /// Sends a line again and again until the destination refuses one (a
  /// command that ended is noticed a moment later); nothing after 5 s.
  std::optional<Condition> SendUntilRefused(PrinterDestination& printer) {
    for (int attempt = 0; attempt < 500; ++attempt) {
      if (auto condition = RaisedBy([&] { printer.Send(std::string(1000, 'x') + "\r\n"); })) {
        return condition;
      }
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

TEST_F(PrinterDestinationTest, UnopenableDestinationIsUnavailable) {
  PrinterDestination printer((dir / "no such directory" / "printer").string());
  EXPECT_EQ(RaisedBy([&] { printer.Send("x"); }), Condition::kDeviceUnavailable);
  // It is tried again at the next use.
  EXPECT_EQ(RaisedBy([&] { printer.Send("x"); }), Condition::kDeviceUnavailable);
}

TEST_F(PrinterDestinationTest, FullDeviceIsAFault) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  PrinterDestination printer("/dev/full");
  EXPECT_EQ(RaisedBy([&] { printer.Send("x"); }), Condition::kDeviceFault);
}

TEST_F(PrinterDestinationTest, CommandThatEndsEarlyIsAFaultAndDoesNotKillTheProgram) {
  PrinterDestination printer("|exit 3");
  EXPECT_EQ(SendUntilRefused(printer), Condition::kDeviceFault);
  // Later sends fail the same way rather than vanish unnoticed.
  EXPECT_EQ(RaisedBy([&] { printer.Send("x"); }), Condition::kDeviceFault);
}

TEST_F(PrinterDestinationTest, PrinterThatIsNotThereOrTakesNothingNeverHoldsTheProgramUp) {
  // A named pipe that nobody reads stands for a printer that is switched
  // off: it cannot be opened.
  const fs::path pipe = dir / "lp";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  {
    PrinterDestination printer(pipe.string(), 200);
    EXPECT_EQ(RaisedBy([&] { printer.Send("x"); }), Condition::kDeviceUnavailable);
  }
  // One that is read by nobody in the end fills up: a timeout, once the
  // printer has taken nothing for the time allowed.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    PrinterDestination printer(pipe.string(), 200);
    EXPECT_EQ(RaisedBy([&] { printer.Send(std::string(1 << 20, 'x')); }),
              Condition::kDeviceTimeout);
  }
  ::close(reader);
  // A print command that never reads its input is the same.
  PrinterDestination printer("|sleep 1", 200);
  EXPECT_EQ(RaisedBy([&] { printer.Send(std::string(1 << 20, 'x')); }), Condition::kDeviceTimeout);
}

TEST_F(PrinterDestinationTest, CommandThatCannotRunIsUnavailable) {
  PrinterDestination printer("|strata-no-such-print-command-xyz");
  EXPECT_EQ(SendUntilRefused(printer), Condition::kDeviceUnavailable);
}

}  // namespace
}  // namespace strata
