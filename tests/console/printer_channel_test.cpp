#include "console/printer_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/memory_devices.h"
#include "console/condition.h"
#include "console/ports.h"

namespace strata {
namespace {

class PrinterChannelTest : public ::testing::Test {
 protected:
  /// What reached the port once the channel's buffer is sent.
  const std::string& Sent() {
    printer.Flush();
    return port.bytes;
  }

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
  EXPECT_EQ(Sent(), line + "\r\n");
  EXPECT_EQ(printer.column(), 0);
}

TEST_F(PrinterChannelTest, AFullLineIsBrokenAndFollowedByAnEmptyOne) {
  printer.SetPrinterWidth(132);
  const std::string full(132, 'x');
  printer.PrinterLine(full);
  EXPECT_EQ(Sent(), full + "\r\n\r\n");

  port.bytes.clear();
  printer.PrinterLine(std::string(133, 'y'));
  EXPECT_EQ(Sent(), std::string(132, 'y') + "\r\ny\r\n");
}

TEST_F(PrinterChannelTest, TheWidthCountsAcrossPieces) {
  printer.SetPrinterWidth(10);
  printer.PrinterPut("12345");
  printer.PrinterPut("6789");
  EXPECT_EQ(printer.column(), 9);
  printer.PrinterPut("AB");
  EXPECT_EQ(Sent(), "123456789A\r\nB");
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
  EXPECT_EQ(Sent(), "ABCDEFGH\r\n12\b\b\b\x0c" "123456789");
}

TEST_F(PrinterChannelTest, AMoveAnywhereInAPieceSetsTheColumn) {
  // The control bytes of a piece are looked for eight at a time, then one
  // by one in the bytes left over: a CR or backspace counts in either.
  struct Case {
    const char* name;
    std::string piece;
    std::string sent;
    int column;
  };
  const Case cases[] = {
      {"CR among the first eight bytes", "AB\rCDEFGHIJ", "AB\r\nCDEFGHIJ", 8},
      {"backspaces among the first eight bytes", "ABCD\b\bEFGHIJKL", "ABCD\b\bEFGHIJKL", 10},
      {"CR in the bytes after the eights", "ABCDEFGHIJ\rK", "ABCDEFGHIJ\r\nK", 1},
      {"escapes in both", "\x1b" "EABCDE\x1b" "F\x1b" "E", "\x1b" "EABCDE\x1b" "F\x1b" "E", 8},
  };
  for (const Case& c : cases) {
    PrinterChannel channel{port};
    port.bytes.clear();
    channel.PrinterPut(c.piece);
    EXPECT_EQ(channel.column(), c.column) << c.name;
    channel.Flush();
    EXPECT_EQ(port.bytes, c.sent) << c.name;
  }
}

TEST(PrinterChannelLine, LeadAndTextInOneCallAreSentAsPutThenLine) {
  // The listing hands the lead and the text over together; the printer
  // must get the same sends, cut after the same bytes, as when they come
  // one after the other, whatever the size of the buffer.
  class Sends : public PrinterPort {
   public:
    void Send(std::string_view bytes) override { sends.emplace_back(bytes); }
    std::vector<std::string> sends;
  };
  const std::pair<std::string, std::string> lines[] = {
      {"\xba    ", "\x1b" "EPRINT\x1b" "F x"},
      {"", "0123456789"},
      {"\xba    \xba    ", ""},
      {"ABCDEF", "a line long enough to pass the width of eighty columns, so it is broken "
                 "by the channel"},
      {"AB", "CD\rEF"},
      // Lines near the automatic break: 79 bytes, 80 bytes of which 8 are
      // emphasis codes, and 80 bytes of text alone.
      {"\xba    ", std::string(74, 'x')},
      {"\xba    ", "\x1b" "E" + std::string(71, 'y') + "\x1b" "F\x1b" "EZ\x1b" "F"},
      {"", std::string(80, 'z')},
      // A CR or a backspace in any sixteen bytes of the lead or the text, or
      // as the last byte of the line.
      {"\xba\b   ", "ABCDEFGH"},
      {"\xba    ", "0123456789ABCDEFGHIJ\bKL"},
      {"\xba    \xba    ", "0123456789ABCDEF0123456789ABCDE\r"},
  };
  for (std::size_t size = 1; size <= 40; ++size) {
    Sends together_port;
    Sends apart_port;
    PrinterChannel together(together_port, size);
    PrinterChannel apart(apart_port, size);
    for (int round = 0; round < 3; ++round) {
      for (const auto& [lead, text] : lines) {
        together.PrinterLine(lead, text);
        apart.PrinterPut(lead);
        apart.PrinterLine(text);
        EXPECT_EQ(together.column(), apart.column()) << size;
        EXPECT_EQ(together.pending(), apart.pending()) << size;
      }
    }
    together.Flush();
    apart.Flush();
    EXPECT_EQ(together_port.sends, apart_port.sends) << "buffer of " << size;
  }
}

TEST_F(PrinterChannelTest, WidthTwoFiftyFiveMeansNoLimit) {
  printer.SetPrinterWidth(255);
  const std::string long_line(600, 'z');
  printer.PrinterLine(long_line);
  EXPECT_EQ(Sent(), long_line + "\r\n");
}

TEST_F(PrinterChannelTest, WidthIsCheckedAndTakesEffectAtOnce) {
  EXPECT_EQ(printer.width(), 80);
  printer.PrinterPut(std::string(50, 'a'));
  printer.SetPrinterWidth(52);
  printer.PrinterPut("bcd");
  EXPECT_EQ(Sent(), std::string(50, 'a') + "bc\r\nd");
  for (int width : {0, 256, -1}) {
    EXPECT_THROW(printer.SetPrinterWidth(width), Failure) << width;
    EXPECT_EQ(printer.width(), 52);
  }
  printer.SetPrinterWidth(1);
  port.bytes.clear();
  printer.PrinterPut("ab");
  EXPECT_EQ(Sent(), "a\r\nb\r\n");
}

TEST_F(PrinterChannelTest, BytesWaitUntilTheBufferIsFullOrFlushed) {
  PrinterChannel small(port, 16);
  small.SetPrinterWidth(255);
  small.PrinterLine("ABC");
  EXPECT_EQ(port.bytes, "");
  EXPECT_EQ(small.pending(), 5u);
  // The line that fills the buffer goes out with everything before it.
  small.PrinterLine("0123456789");
  EXPECT_EQ(port.bytes, "ABC\r\n0123456789\r\n");
  EXPECT_EQ(small.pending(), 0u);
  small.PrinterPut("x");
  EXPECT_EQ(port.bytes.size(), 17u);
  small.Flush();
  EXPECT_EQ(port.bytes, "ABC\r\n0123456789\r\nx");
  // A full buffer that the printer refuses raises from the put that
  // filled it.
  port.fail_after = port.bytes.size();
  EXPECT_THROW(small.PrinterPut(std::string(20, 'y')), Failure);
  EXPECT_EQ(small.pending(), 0u);
}

TEST_F(PrinterChannelTest, APieceLargerThanTheBufferGoesOutWhole) {
  // The buffer makes room for a piece of any size, taken whole or byte by
  // byte with the breaks of a narrow line.
  PrinterChannel small(port, 16);
  small.SetPrinterWidth(255);
  small.PrinterPut("AB");
  const std::string wide(1000, 'w');
  small.PrinterLine(wide);
  // The piece filled the buffer and went out; its line end waits.
  EXPECT_EQ(port.bytes, "AB" + wide);
  EXPECT_EQ(small.pending(), 2u);
  small.Flush();
  EXPECT_EQ(port.bytes, "AB" + wide + "\r\n");
  port.bytes.clear();
  small.SetPrinterWidth(4);
  small.PrinterPut(std::string(600, 'n'));
  std::string broken;
  for (int line = 0; line < 150; ++line) broken += "nnnn\r\n";
  EXPECT_EQ(port.bytes, broken);
  EXPECT_EQ(small.pending(), 0u);
}

TEST_F(PrinterChannelTest, ARefusedFlushRaisesDropsItsBytesAndKeepsWhatWasSent) {
  printer.SetPrinterWidth(132);
  printer.PrinterLine("ABC");
  printer.Flush();
  printer.PrinterLine("DEFGH");
  port.fail_after = 7;  // two bytes of the waiting line get through
  try {
    printer.Flush();
    ADD_FAILURE() << "nothing raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.condition(), Condition::kOutOfPaper);
  }
  EXPECT_EQ(port.bytes, "ABC\r\nDE");
  EXPECT_EQ(printer.pending(), 0u);
  // A printer that is back takes the next line; the lost one is not
  // offered again.
  port.fail_after.reset();
  printer.PrinterLine("IJ");
  EXPECT_EQ(Sent(), "ABC\r\nDEIJ\r\n");
  EXPECT_EQ(printer.column(), 0);
}

}  // namespace
}  // namespace strata
