#include "console/printer_channel.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_devices.h"
#include "console/condition.h"

namespace strata {
namespace {

class PrinterChannelTest : public ::testing::Test {
 protected:
  testing::MemoryPrinter port;
  PrinterChannel printer{port};
};

TEST_F(PrinterChannelTest, EscapeCodesCountTheirLettersButNotTheEscape) {
  printer.SetPrinterWidth(132);
  // 40 characters, ten of them words between ESC E and ESC F: 40 + 10 * 2
  // counted columns.
  std::string line;
  for (int word = 0; word < 10; ++word) line += "\x1b" "EAB\x1b" "F  ";
  ASSERT_EQ(line.size(), 40u + 10 * 4);  // the text and an ESC E, ESC F pair per word
  printer.PrinterPut(line);
  EXPECT_EQ(printer.column(), 60);
  printer.PrinterLine("");
  EXPECT_EQ(port.bytes, line + "\r\n");
  EXPECT_EQ(printer.column(), 0);
}

TEST_F(PrinterChannelTest, AFullLineIsBrokenAndFollowedByAnEmptyOne) {
  printer.SetPrinterWidth(132);
  const std::string full(132, 'x');
  printer.PrinterLine(full);
  EXPECT_EQ(port.bytes, full + "\r\n\r\n");

  port.bytes.clear();
  printer.PrinterLine(std::string(133, 'y'));
  EXPECT_EQ(port.bytes, std::string(132, 'y') + "\r\ny\r\n");
}

TEST_F(PrinterChannelTest, TheWidthCountsAcrossPieces) {
  printer.SetPrinterWidth(10);
  printer.PrinterPut("12345");
  printer.PrinterPut("6789");
  EXPECT_EQ(printer.column(), 9);
  printer.PrinterPut("AB");
  EXPECT_EQ(port.bytes, "123456789A\r\nB");
  EXPECT_EQ(printer.column(), 1);
}

TEST_F(PrinterChannelTest, CarriageReturnBackspaceAndFormFeed) {
  printer.SetPrinterWidth(10);
  printer.PrinterPut("ABCDEFGH\r");
  EXPECT_EQ(printer.column(), 0);
  printer.PrinterPut("12\b\b\b\x0c");
  EXPECT_EQ(printer.column(), 0);  // backspace stops at 0; form feed counts nothing
  printer.PrinterPut("123456789");
  EXPECT_EQ(printer.column(), 9);
  EXPECT_EQ(port.bytes, "ABCDEFGH\r\n12\b\b\b\x0c" "123456789");
}

TEST_F(PrinterChannelTest, WidthTwoFiftyFiveMeansNoLimit) {
  printer.SetPrinterWidth(255);
  const std::string long_line(600, 'z');
  printer.PrinterLine(long_line);
  EXPECT_EQ(port.bytes, long_line + "\r\n");
}

TEST_F(PrinterChannelTest, WidthIsCheckedAndTakesEffectAtOnce) {
  EXPECT_EQ(printer.width(), 80);
  printer.PrinterPut(std::string(50, 'a'));
  printer.SetPrinterWidth(52);
  printer.PrinterPut("bcd");
  EXPECT_EQ(port.bytes, std::string(50, 'a') + "bc\r\nd");
  for (int width : {0, 256, -1}) {
    EXPECT_THROW(printer.SetPrinterWidth(width), Failure) << width;
    EXPECT_EQ(printer.width(), 52);
  }
  printer.SetPrinterWidth(1);
  port.bytes.clear();
  printer.PrinterPut("ab");
  EXPECT_EQ(port.bytes, "a\r\nb\r\n");
}

TEST_F(PrinterChannelTest, ARefusedSendRaisesAndKeepsWhatWasSent) {
  printer.SetPrinterWidth(132);
  printer.PrinterPut("ABC");
  port.fail_after = 5;
  try {
    printer.PrinterLine("DEFGH");
    ADD_FAILURE() << "nothing raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.condition(), Condition::kOutOfPaper);
  }
  EXPECT_EQ(port.bytes, "ABCDE");
  // The failed line left the count where it was; a printer that is back
  // takes the next line from there.
  EXPECT_EQ(printer.column(), 3);
  port.fail_after.reset();
  printer.PrinterLine("");
  EXPECT_EQ(printer.column(), 0);
}

}  // namespace
}  // namespace strata
