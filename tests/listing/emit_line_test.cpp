#include "listing/emit_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/printer_channel.h"
#include "host/headless_ports.h"
#include "listing/keyword_table.h"
#include "listing/lead_line_state.h"
#include "listing/name_index.h"
#include "listing_fixture.h"
#include "traps/statement_trap.h"

namespace strata::testing {
namespace {

const std::string kHeaderText = "TEST.BAS 12-20-1993 PAGE# 1";

std::string Top(int width) { return Cp("╔") + Times(width - 2, Cp("═")) + Cp("╗"); }
std::string Bottom(int width) { return Cp("╚") + Times(width - 2, Cp("═")) + Cp("╝"); }
std::string Continue(int units) { return Times(units, Cp("║    ")); }

class EmitLineTest : public ListingTest {
 protected:
  /// A state just after the first page header, so that a test sees its own
  /// lines only.
  void PastHeader() {
    rig.run().emitting.LineNumber = 3;
    rig.run().emitting.PageNumber = 2;
  }
};

TEST_F(EmitLineTest, FirstLineOfAFileGetsTheFramedHeader) {
  Print();
  EXPECT_EQ(Emit("x = 1"), "x = 1");
  const std::vector<std::string> lines = PrinterLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], Top(78));
  EXPECT_EQ(lines[1],
            Cp("║") + std::string(24, ' ') + kHeaderText + std::string(25, ' ') + Cp("║"));
  EXPECT_EQ(lines[2], Bottom(78));
  EXPECT_EQ(lines[3], "x = 1");
  EXPECT_EQ(rig.run().emitting.PageNumber, 2);
  EXPECT_EQ(rig.run().emitting.LineNumber, 4);
  // The screen shows the same lines.
  EXPECT_EQ(RowText(screen(), 1, 1, 78), Cp437ToUtf8(lines[0]));
  EXPECT_EQ(RowText(screen(), 2, 1, 78), Cp437ToUtf8(lines[1]));
  EXPECT_EQ(RowText(screen(), 3, 1, 78), Cp437ToUtf8(lines[2]));
  EXPECT_EQ(RowText(screen(), 4, 1, 5), "x = 1");
}

TEST_F(EmitLineTest, HeaderNarrowsBehindADeepLeadLine) {
  struct Case {
    int units;
    std::string middle;
  };
  const Case cases[] = {
      // BoxWidth 33: the header still fits and starts at 2 (2.5 to even).
      {9, Cp("║") + kHeaderText + std::string(4, ' ') + Cp("║")},
      // BoxWidth 28: it no longer fits and the short form is centred at 10.
      {10, Cp("║") + std::string(8, ' ') + "PAGE # 1" + std::string(10, ' ') + Cp("║")},
  };
  for (const Case& c : cases) {
    rig.printer.bytes.clear();
    Print();
    rig.run().structure.OldLeadLine = Continue(c.units);
    rig.run().structure.LeadLine = Continue(c.units);
    Emit("x");
    const std::vector<std::string> lines = PrinterLines();
    ASSERT_EQ(lines.size(), 4u);
    const int width = 78 - 5 * c.units;
    EXPECT_EQ(lines[0], Continue(c.units) + Top(width)) << c.units;
    EXPECT_EQ(lines[1], Continue(c.units) + c.middle) << c.units;
    EXPECT_EQ(lines[2], Continue(c.units) + Bottom(width)) << c.units;
    EXPECT_EQ(lines[3], Continue(c.units) + "x") << c.units;
  }
}

TEST_F(EmitLineTest, HeaderBehindALeadLineWiderThanTheBoxIsEmpty) {
  Print();
  const std::string lead = Times(15, Cp("║    ")) + "  ";  // 77 characters
  rig.run().structure.OldLeadLine = lead;
  rig.run().structure.LeadLine = lead;
  Emit("x");
  const std::vector<std::string> lines = PrinterLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], lead);
  EXPECT_EQ(lines[1], lead);
  EXPECT_EQ(lines[2], lead);
  EXPECT_EQ(lines[3], lead + "x");
  EXPECT_EQ(rig.run().emitting.PageNumber, 2);
  EXPECT_EQ(rig.run().emitting.LineNumber, 4);
}

TEST_F(EmitLineTest, HeaderCentringNeverFallsBelowTheFirstColumn) {
  Print();
  rig.run().emitting.PageNumber = 120;
  const std::string lead = Times(14, Cp("║    "));  // BoxWidth 8
  rig.run().structure.OldLeadLine = lead;
  rig.run().structure.LeadLine = lead;
  Emit("x");
  const std::vector<std::string> lines = PrinterLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], lead + Top(8));
  EXPECT_EQ(lines[1], lead + "PAGE # 1");  // written from 1, cut at the box's end
  EXPECT_EQ(rig.run().emitting.PageNumber, 121);
}

TEST_F(EmitLineTest, NegativePageNumberHasNoLeadingBlank) {
  Print();
  rig.run().emitting.PageNumber = -3;
  Emit("x");
  const std::vector<std::string> lines = PrinterLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[1].find("TEST.BAS 12-20-1993 PAGE#-3"), std::string::npos);
}

TEST_F(EmitLineTest, LinesOf78ColumnsAreWholeAndOf79Cut) {
  struct Case {
    int lead_units;
    int text_length;
    std::size_t printer_lines;
  };
  const Case cases[] = {{0, 78, 1}, {0, 79, 2}, {2, 68, 1}, {2, 69, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lead_units << " units, " << c.text_length);
    rig.printer.bytes.clear();
    Print();
    PastHeader();
    rig.run().structure.LeadLine = Continue(c.lead_units);
    const std::string text(c.text_length, 'x');
    Emit(text);
    const std::vector<std::string> lines = PrinterLines();
    ASSERT_EQ(lines.size(), c.printer_lines);
    if (c.printer_lines == 1) {
      EXPECT_EQ(lines[0], Continue(c.lead_units) + text);
    }
  }
}

TEST_F(EmitLineTest, CutAtTheRightmostBlankLeavesItBeforeTheMark) {
  Print();
  PastHeader();
  const std::string text =
      std::string(40, 'a') + " " + std::string(19, 'b') + " " + std::string(30, 'c');
  EXPECT_EQ(Emit(text), "//" + std::string(30, 'c'));
  const std::vector<std::string> lines = PrinterLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(40, 'a') + " " + std::string(19, 'b') + " //");
  EXPECT_EQ(lines[1], kIndent + "//" + std::string(30, 'c'));
  EXPECT_EQ(RowText(screen(), 2, 1, 42), std::string(10, ' ') + "//" + std::string(30, 'c'));
}

TEST_F(EmitLineTest, BlankLeftOfTheLowerBoundGivesAHardCut) {
  // With a lead line of 20 characters the bound is (73 - 20) / 2 = 26.5:
  // a blank at 27 is taken, one at 26 is not and the cut falls at 53.
  struct Case {
    int blank_at;
    int cut_at;
  };
  for (Case c : {Case{27, 27}, Case{26, 53}}) {
    SCOPED_TRACE(c.blank_at);
    rig.printer.bytes.clear();
    Print();
    PastHeader();
    rig.run().structure.LeadLine = Continue(4);
    std::string text(70, 'x');
    text[c.blank_at - 1] = ' ';
    Emit(text);
    const std::vector<std::string> lines = PrinterLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], Continue(4) + text.substr(0, c.cut_at) + "//");
    EXPECT_EQ(lines[1], Continue(4) + kIndent + "//" + text.substr(c.cut_at));
  }
}

TEST_F(EmitLineTest, ContinuationPieceWithoutABlankIsNoWiderThanTheFirst) {
  Print();
  PastHeader();
  const std::string text(200, 'x');
  EXPECT_EQ(Emit(text), "//" + std::string(66, 'x'));
  const std::vector<std::string> lines = PrinterLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(73, 'x') + "//");
  // 63 characters of "//" and the rest: the indent is subtracted as at a
  // cut at a blank, so the piece ends at column 75 like the first.
  EXPECT_EQ(lines[1], kIndent + "//" + std::string(61, 'x') + "//");
  EXPECT_EQ(lines[2], kIndent + "//" + std::string(66, 'x'));
  for (const std::string& line : lines) EXPECT_LE(line.size(), 78u);
}

TEST_F(EmitLineTest, CutLineShowsItsMarkerOnTheFirstPieceOnly) {
  struct Case {
    const char* marker;
    const char* after;
  };
  const Case cases[] = {
      {"╔═══>", "║    "}, {"║    ", "║    "}, {"╠═══>", "║    "},
      {"╚═══>", "     "}, {"     ", "     "},  // blanks are no marker and stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    rig.printer.bytes.clear();
    Print();
    PastHeader();
    rig.run().structure.LeadLine = Cp("║    ") + Cp(c.marker);
    rig.run().structure.OldLeadLine = "";
    Emit(std::string(100, 'x'));
    const std::vector<std::string> lines = PrinterLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 10), Cp("║    ") + Cp(c.marker));
    EXPECT_EQ(lines[1].substr(0, 10), Cp("║    ") + Cp(c.after));
    EXPECT_EQ(rig.run().structure.LeadLine, Cp("║    ") + Cp(c.after));
    EXPECT_EQ(rig.run().structure.OldLeadLine, rig.run().structure.LeadLine);
  }
}

TEST_F(EmitLineTest, ShortLineKeepsItsMarker) {
  PastHeader();
  rig.run().structure.LeadLine = Cp("╔═══>");
  Emit("DO");
  EXPECT_EQ(rig.run().structure.LeadLine, Cp("╔═══>"));
  EXPECT_EQ(rig.run().structure.OldLeadLine, Cp("╔═══>"));
  EXPECT_EQ(RowText(screen(), 1, 1, 7), "╔═══>DO");
}

TEST_F(EmitLineTest, CommentBoxAboveLine57StartsANewPage) {
  struct Case {
    int line_number;
    const char* text;
    std::size_t fill_lines;
  };
  const Case cases[] = {
      {57, "'╔════╗", 0}, {58, "'╔════╗", 8}, {58, "   '╔════╗", 8},
      {59, "'╔════╗", 7}, {58, "'x", 0},      {58, "╔════╗", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.line_number << " " << c.text);
    rig.printer.bytes.clear();
    Print();
    rig.run().emitting.LineNumber = c.line_number;
    rig.run().emitting.PageNumber = 2;
    rig.run().structure.OldLeadLine = Cp("║    ");
    rig.run().structure.LeadLine = "";
    Emit(Cp(c.text));
    const std::vector<std::string> lines = PrinterLines();
    if (c.fill_lines == 0) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(rig.run().emitting.LineNumber, c.line_number + 1);
      continue;
    }
    ASSERT_EQ(lines.size(), c.fill_lines + 4);
    for (std::size_t i = 0; i < c.fill_lines; ++i) EXPECT_EQ(lines[i], Cp("║    "));
    EXPECT_EQ(lines[c.fill_lines], Cp("║    ") + Top(73));
    EXPECT_NE(lines[c.fill_lines + 1].find("PAGE# 2"), std::string::npos);
    EXPECT_EQ(lines[c.fill_lines + 3], Cp(c.text));
    EXPECT_EQ(rig.run().emitting.LineNumber, 4);
    EXPECT_EQ(rig.run().emitting.PageNumber, 3);
  }
}

TEST_F(EmitLineTest, PrintedPageIs66Lines) {
  Print();
  rig.run().structure.LeadLine = Cp("║    ");
  for (int i = 1; i <= 58; ++i) Emit("line" + std::to_string(i));
  const std::vector<std::string> lines = PrinterLines();
  ASSERT_EQ(lines.size(), 70u);
  EXPECT_EQ(lines[0], Top(78));
  EXPECT_EQ(lines[2], Bottom(78));
  // The first line printed before any lead line had been emitted.
  EXPECT_EQ(lines[3], Cp("║    ") + "line1");
  EXPECT_EQ(lines[59], Cp("║    ") + "line57");
  for (int i = 60; i < 66; ++i) EXPECT_EQ(lines[i], Cp("║    ")) << "fill line " << i + 1;
  EXPECT_EQ(lines[66], Cp("║    ") + Top(73));
  EXPECT_EQ(lines[67], Cp("║    ") + Cp("║") + std::string(20, ' ') +
                           "TEST.BAS 12-20-1993 PAGE# 2" + std::string(24, ' ') + Cp("║"));
  EXPECT_EQ(lines[69], Cp("║    ") + "line58");
  EXPECT_EQ(rig.run().emitting.LineNumber, 4);
  EXPECT_EQ(rig.run().emitting.PageNumber, 3);
}

TEST_F(EmitLineTest, FillLinesGoToTheScreenWithoutThePrinter) {
  rig.run().emitting.LineNumber = 60;
  rig.run().emitting.PageNumber = 2;
  rig.run().structure.OldLeadLine = Cp("║    ");
  Emit("x");
  EXPECT_TRUE(rig.printer.bytes.empty());
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(RowText(screen(), row, 1, 6), "║     ") << row;
  EXPECT_EQ(RowText(screen(), 7, 1, 6), "║    ╔");
  EXPECT_EQ(RowText(screen(), 10, 1, 6), "x     ");
  EXPECT_EQ(AttributeRuns(screen(), 7, 1, 78), "1B*78");
}

TEST_F(EmitLineTest, LineNumberCountsEveryPieceOnlyWithThePrinter) {
  const std::string text = std::string(70, 'x') + " " + std::string(70, 'y') + " " + "z";
  for (int16_t printer : {0, 1}) {
    SCOPED_TRACE(printer);
    program.modes.PrinterFlag = printer;
    NewRun();
    PastHeader();
    Emit(text);
    EXPECT_EQ(rig.run().emitting.LineNumber, printer == 1 ? 6 : 4);
  }
}

TEST_F(EmitLineTest, EmptyTextIsTheLeadLineAlone) {
  Print();
  PastHeader();
  rig.run().structure.LeadLine = Cp("╚═══>");
  Emit("");
  EXPECT_EQ(PrinterLines(), std::vector<std::string>{Cp("╚═══>")});
  EXPECT_EQ(rig.run().emitting.LineNumber, 4);
}

TEST_F(EmitLineTest, LiteralCutByAPieceStaysUnemphasised) {
  Print();
  PastHeader();
  const std::string text =
      "print \"" + std::string(60, 'a') + " print if then" + std::string(20, 'b') + "\": print x";
  Emit(text);
  const std::vector<std::string> lines = PrinterLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], kOn + "PRINT" + kOff + " \"" + std::string(60, 'a') + " //");
  EXPECT_EQ(lines[1], kIndent + "//print if then" + std::string(20, 'b') + "\": " + kOn + "PRINT" +
                          kOff + " x");
}

TEST_F(EmitLineTest, RemarksAndDataItemsCutByAPieceStayAsWritten) {
  struct Case {
    std::string head;   // the text before the cut
    std::string first;  // the first piece as printed, without " //"
    std::string rest;   // the text after the cut
    std::string after;  // the second piece as printed, behind the indent and "//"
  };
  // Each head is 67 characters, so that the cut falls at the blank behind it.
  auto head = [](const std::string& start) { return start + std::string(67 - start.size(), 'a'); };
  const std::string b(20, 'b');
  const Case cases[] = {
      {head("x = 1 '"), head("x = 1 '"), "print if then" + b, "print if then" + b},
      {head("REM "), kOn + "REM" + kOff + head("REM ").substr(3), "print if then" + b,
       "print if then" + b},
      {head("DATA "), kOn + "DATA" + kOff + head("DATA ").substr(4), "print, and" + b + ": print x",
       "print, and" + b + ": " + kOn + "PRINT" + kOff + " x"},
      // A comment behind a colon is no whole-line comment, yet a remark.
      {head("'"), head("'"), "print if then" + b, "print if then" + b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    rig.printer.bytes.clear();
    Print();
    PastHeader();
    Emit(c.head + " " + c.rest);
    const std::vector<std::string> lines = PrinterLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], c.first + " //");
    EXPECT_EQ(lines[1], kIndent + "//" + c.after);
  }
}

TEST_F(EmitLineTest, PreviousLineIsTheLastPieceAsThePrinterGotIt) {
  Print();
  PastHeader();
  Emit("print " + std::string(80, 'a') + " goto 10");
  EXPECT_EQ(program.PreviousLine,
            kIndent + "//" + std::string(13, 'a') + " " + kOn + "GOTO" + kOff + " 10");
  EXPECT_EQ(program.PreviousLine, PrinterLines().back());
  Emit("Start:");
  EXPECT_EQ(program.PreviousLine, kOn + "Start:" + kOff);
  Emit("  *  raw  ");
  EXPECT_EQ(program.PreviousLine, "  raw");
}

TEST_F(EmitLineTest, CleanModeWritesTheWholeLineBehindBlanks) {
  const std::string path = "EMIT.NEW";
  rig.console.OpenWrite(2, path);
  program.modes.CleanFlag = 1;
  program.modes.PrinterFlag = 0;
  NewRun();
  rig.run().structure.LeadLine = Cp("║    ╔═══>");
  const std::string text = "print " + std::string(200, 'x');
  EXPECT_EQ(Emit(text), text);
  Emit("Start:");
  rig.console.CloseFile(2);

  EXPECT_EQ(rig.run().structure.LeadLine, std::string(10, ' '));
  EXPECT_EQ(rig.run().structure.OldLeadLine, std::string(10, ' '));
  EXPECT_EQ(rig.run().emitting.LineNumber, 3);
  EXPECT_EQ(rig.run().emitting.PageNumber, 1);  // no header
  EXPECT_EQ(RowText(screen(), 1, 1, 16), "          print ");
  EXPECT_EQ(AttributeRuns(screen(), 1, 1, 16), "1B*16");

  EXPECT_EQ(program.PreviousLine, "Start:");

  rig.console.OpenRead(1, path);
  EXPECT_EQ(rig.console.ReadLine(1), std::string(10, ' ') + text);
  EXPECT_EQ(rig.console.ReadLine(1), std::string(10, ' ') + "Start:");
  EXPECT_TRUE(rig.console.AtEnd(1));
  rig.console.CloseFile(1);
}

TEST_F(EmitLineTest, CleanModeDropsTheBlanksAtTheEndOutsideAString) {
  const std::string path = "EMIT.NEW";
  rig.console.OpenWrite(2, path);
  program.modes.CleanFlag = 1;
  program.modes.PrinterFlag = 0;
  NewRun();
  rig.run().structure.LeadLine = std::string(5, ' ');
  struct Case {
    const char* name;
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"no blank at the end", "x = 1", "     x = 1"},
      {"blanks at the end", "x = 1   ", "     x = 1"},
      {"blanks of a string left open", "a$ = \"open  ", "     a$ = \"open  "},
      {"blanks after a closed string", "a$ = \"shut\"  ", "     a$ = \"shut\""},
      {"an empty line loses the lead's blanks too", "", ""},
  };
  for (const Case& c : cases) Emit(c.text);
  rig.console.CloseFile(2);

  rig.console.OpenRead(1, path);
  for (const Case& c : cases) EXPECT_EQ(rig.console.ReadLine(1), c.written) << c.name;
  EXPECT_TRUE(rig.console.AtEnd(1));
  rig.console.CloseFile(1);
}

TEST_F(EmitLineTest, CleanModeCountNeverFailsALine) {
  const std::string path = "COUNT.NEW";
  rig.console.OpenWrite(2, path);
  program.modes.CleanFlag = 1;
  NewRun();
  rig.run().emitting.LineNumber = 32766;
  Emit("a = 1");
  Emit("b = 2");
  EXPECT_EQ(rig.run().emitting.LineNumber, 32767);
  EXPECT_EQ(rig.run().structure.OldLeadLine, "");
  rig.console.CloseFile(2);
  rig.console.OpenRead(1, path);
  EXPECT_EQ(rig.console.ReadLine(1), "a = 1");
  EXPECT_EQ(rig.console.ReadLine(1), "b = 2");
  rig.console.CloseFile(1);
}

TEST_F(EmitLineTest, PrinterFailureAbandonsTheRestOfTheLine) {
  Print();
  PastHeader();
  rig.run().structure.LeadLine = Cp("╔═══>");
  // The printer's buffer is all but full: the lead line fills it, and the
  // printer refuses what it is sent then.
  rig.console.PrinterPut(std::string(PrinterChannel::kBufferSize - 3, 'x'));
  rig.printer.fail_after = 0;
  std::string text = "x";
  EXPECT_THROW(EmitLine(rig.run().emitter, text), Failure);
  EXPECT_EQ(rig.run().emitting.LineNumber, 3);
  EXPECT_EQ(rig.run().structure.OldLeadLine, "");
  // The screen got the line before the printer refused it.
  EXPECT_EQ(RowText(screen(), 1, 1, 6), "╔═══>x");
  // Nothing of it waits to be offered again.
  EXPECT_EQ(rig.console.printer().pending(), 0u);
}

// From 67 characters of lead line on, a continuation piece never fits;
// every cut must still take text off, and where none can the rest goes out
// whole, so that the line ends and nothing fails.
TEST_F(EmitLineTest, VeryDeepLeadLineStillEndsTheLine) {
  for (int lead_length : {70, 75}) {
    SCOPED_TRACE(lead_length);
    rig.printer.bytes.clear();
    Print();
    const std::string lead = Times(lead_length / 5, Cp("║    "));
    rig.run().structure.LeadLine = lead;
    rig.run().structure.OldLeadLine = lead;
    const std::string text = "a = b + c";
    bool finished = false;
    StatementTrap trap;
    trap.Step([&] {
      std::string line = text;
      EmitLine(rig.run().emitter, line);
      finished = true;
    });
    ASSERT_TRUE(finished);
    EXPECT_EQ(rig.run().structure.OldLeadLine, lead);
    const std::vector<std::string> lines = PrinterLines();
    ASSERT_GE(lines.size(), 4u);
    // Every character of the text arrives, in order, behind the lead line.
    std::string arrived;
    for (std::size_t i = 3; i < lines.size(); ++i) {
      ASSERT_EQ(lines[i].substr(0, lead.size()), lead);
      std::string piece = lines[i].substr(lead.size());
      if (i > 3) {
        ASSERT_EQ(piece.substr(0, 12), kIndent + "//");
        piece = piece.substr(12);
      }
      if (i + 1 < lines.size()) {
        ASSERT_EQ(piece.substr(piece.size() - 2), "//");
        piece.resize(piece.size() - 2);
      }
      arrived += piece;
    }
    EXPECT_EQ(arrived, text);
    if (lead_length == 75) {
      EXPECT_EQ(lines.size(), 4u);
    }
    EXPECT_EQ(rig.run().emitting.LineNumber, static_cast<int>(lines.size()));
  }
}

TEST_F(EmitLineTest, PagesCountOnPastTheSixteenBitRange) {
  // A listing of two million lines has more than 32767 pages: the header
  // shows the longer number, centred like any other, and the index records
  // the page.
  Print();
  rig.run().emitting.PageNumber = 32767;
  for (int page : {32767, 32768}) {
    rig.printer.bytes.clear();
    rig.run().emitting.LineNumber = 1;
    Emit("x = 1");
    const std::string text = "TEST.BAS 12-20-1993 PAGE# " + std::to_string(page);
    const std::vector<std::string> lines = PrinterLines();
    ASSERT_EQ(lines.size(), 4u) << page;
    // 39 - 31 / 2 = 23.5 goes to 24.
    EXPECT_EQ(lines[1], Cp("║") + std::string(22, ' ') + text + std::string(23, ' ') + Cp("║"));
    EXPECT_EQ(lines[3], "x = 1");
  }
  EXPECT_EQ(rig.run().emitting.PageNumber, 32769);
  AddIndexEntry(rig.run().names, rig.run().emitter, NameType::kLabel, "Far:");
  EXPECT_EQ(rig.run().names.Entries().back().IndexPage, 32768);
}

TEST_F(EmitLineTest, ACleanLineThatCannotBeMadeIsNotedForTheCopy) {
  // Blanks of the lead line and a text that together pass the longest text:
  // the line cannot be made, and the run must know its copy is incomplete.
  program.modes.CleanFlag = 1;
  NewRun();
  rig.run().structure.LeadLine = std::string(50, ' ');
  StatementTrap trap;
  trap.Step([&] { Emit(std::string(32760, 'A')); });
  EXPECT_EQ(rig.run().emitting.clean_copy_failure, Condition::kIllegalFunctionCall);
  // A later failure (file 2 is not open here) does not replace the first.
  trap.Step([&] { Emit("PRINT 1"); });
  EXPECT_EQ(rig.run().emitting.clean_copy_failure, Condition::kIllegalFunctionCall);
}

// A clean job nobody watches (the batch command) takes a shorter way to the
// copy than one shown on the screen: both must write the same copy and leave
// the same state for the next statement, also for lines that fail.
TEST_F(EmitLineTest, CleanLineUnseenGoesToTheCopyAsOneShown) {
  NoDisplay no_display;
  Console unseen_console(Ports{no_display, rig.keys, rig.clock, rig.printer, rig.files});
  Program unseen(unseen_console);
  ASSERT_FALSE(unseen_console.ScreenShown());
  ASSERT_TRUE(rig.console.ScreenShown());
  Program* const programs[] = {&program, &unseen};
  const char* const paths[] = {"SHOWN.NEW", "UNSEEN.NEW"};
  for (int i = 0; i < 2; ++i) {
    programs[i]->modes.CleanFlag = 1;
    programs[i]->console.OpenWrite(2, paths[i]);
  }
  NewRun();
  ListingRun unseen_run(unseen, RunRequest());
  ListingRun* const runs[] = {&rig.run(), &unseen_run};
  struct Case {
    const char* name;
    std::size_t lead;
    std::string text;
    std::string written;
    bool fails = false;
    bool moves_on = true;  // the cursor goes to the next row
  };
  const std::string wide(32700, 'x');
  const Case cases[] = {
      {"no lead", 0, "x = 1", "x = 1"},
      {"a lead of whole words of blanks", 16, "x = 1", std::string(16, ' ') + "x = 1"},
      {"a lead of an odd width", 13, "PRINT a", std::string(13, ' ') + "PRINT a"},
      {"blanks at the end", 5, "x = 1   ", "     x = 1"},
      {"blanks of a string left open", 5, "a$ = \"open  ", "     a$ = \"open  "},
      {"a remark keeps its quote", 3, "' say \"hi  ", "   ' say \"hi"},
      {"an empty line", 10, "", ""},
      {"a line of blanks", 10, "   ", ""},
      // A line the indentation would push past the 255 characters that
      // QuickBASIC's editor loads gets only as much of it as fits.
      {"the longest line that keeps its lead", 15, std::string(240, 'x'),
       std::string(15, ' ') + std::string(240, 'x')},
      {"a lead that would push a line too far", 20, std::string(240, 'x'),
       std::string(15, ' ') + std::string(240, 'x')},
      {"the line's own blanks count too", 10, std::string(5, ' ') + std::string(245, 'x'),
       std::string(10, ' ') + std::string(245, 'x')},
      {"a line of blanks behind a deep lead", 300, "   ", ""},
      {"the longest line", 67, wide, wide},
      {"a line too long for a text", 68, wide, "", true},
      {"a comment too long for a text", 0, "'" + std::string(32767, 'c'), "", true},
      {"code too long for a text", 0, std::string(32768, 'c'), "", true, false},
      {"a line after the failures", 5, "END", "     END"},
  };
  std::string expected;
  int row = unseen_console.screen().row();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (ListingRun* each : runs) {
      each->emitting.clean_copy_failure.reset();
      each->structure.LeadLine = Times(static_cast<int>(c.lead / 5), Cp("║    ")) +
                                 std::string(c.lead % 5, ' ');
      std::string text = c.text;
      StatementTrap trap;
      trap.Step([&] { EmitLine(each->emitter, text); });
      EXPECT_TRUE(text == c.text);
      EXPECT_EQ(each->emitting.clean_copy_failure.has_value(), c.fails);
    }
    if (c.fails) {
      EXPECT_EQ(unseen_run.emitting.clean_copy_failure, Condition::kIllegalFunctionCall);
    } else {
      expected += c.written + "\r\n";
      EXPECT_TRUE(program.PreviousLine == c.text);
    }
    // The line as it came is the one the next statement looks back at,
    // also when it could not be made.
    EXPECT_TRUE(unseen.PreviousLine == c.text);
    EXPECT_EQ(unseen_run.emitting.LineNumber, rig.run().emitting.LineNumber);
    EXPECT_EQ(unseen_run.emitting.ContinuationFlag, 0);
    // The screen nobody sees moves on by the line as the one shown does.
    if (c.moves_on) ++row;
    EXPECT_EQ(unseen_console.screen().row(), row);
    EXPECT_EQ(unseen_console.screen().col(), 1);
  }

  for (int i = 0; i < 2; ++i) programs[i]->console.CloseFile(2);
  EXPECT_EQ(rig.files.Load(rig.files.Resolve(paths[0])), expected);
  EXPECT_EQ(rig.files.Load(rig.files.Resolve(paths[1])), expected);
}

// A piece that the highlighter makes too long for a text fails, and the next
// statement looks back at the piece before it, on a screen shown or not.
TEST_F(EmitLineTest, APieceMadeTooLongLeavesPreviousLineAsItWas) {
  NoDisplay no_display;
  Console unseen_console(Ports{no_display, rig.keys, rig.clock, rig.printer, rig.files});
  Program unseen(unseen_console);
  ListingRun unseen_run(unseen, RunRequest());
  FillKeywordTable(unseen.keywords);
  ASSERT_FALSE(unseen_console.ScreenShown());
  struct Case {
    const char* name;
    std::string text;
    std::string made;  // empty when the piece fails
  };
  const Case cases[] = {
      {"a short piece", "cls", kOn + "CLS" + kOff},
      {"code grown past a text by its emphasis", "print " + std::string(32760, 'x'), ""},
      {"the longest code that fits", "print " + std::string(32757, 'x'),
       kOn + "PRINT" + kOff + " " + std::string(32757, 'x')},
      {"a label grown past a text", std::string(32764, 'L') + ":", ""},
      {"the longest label that fits", std::string(32762, 'L') + ":",
       kOn + std::string(32762, 'L') + ":" + kOff},
  };
  std::string before = "before";
  for (Program* each : {&program, &unseen}) each->PreviousLine = before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (ListingRun* each : {&rig.run(), &unseen_run}) {
      // A lead line this deep leaves no room for a cut: the text is one piece.
      each->structure.LeadLine = Times(15, Cp("║    "));
      std::string text = c.text;
      StatementTrap trap;
      bool made = false;
      trap.Step([&] {
        EmitLine(each->emitter, text);
        made = true;
      });
      EXPECT_EQ(made, !c.made.empty());
      EXPECT_TRUE(each->emitter.PreviousLine == (c.made.empty() ? before : c.made));
    }
    if (!c.made.empty()) before = c.made;
  }
}

}  // namespace
}  // namespace strata::testing
