#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "console/condition.h"
#include "console/emphasis_runs.h"
#include "support/screen_picture.h"
namespace strata {
namespace {

using testing::RowBytes;

// The text may be at most 80 bytes: a longer one would wrap the unsigned subtraction to a huge
// count, and the string constructor would throw.
std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

/// A screen whose rows 1-25 each start with their own row number, so a
/// scroll shows where every row went.
class ScreenModelTest : public ::testing::Test {
 protected:
  // Draws over what is there without clearing it, so a test that calls it again in a loop keeps
  // the cells beyond each label. After a one-row scroll, row 9 holds "row 10" and would become
  // "row 90"; the looping tests compare rows whose labels keep their length.
  void SetUp() override {
    screen.SetColor(7, 0);
    for (int row = 1; row <= 25; ++row) {
      screen.SetCursor(row, 1);
      screen.PutText("row " + std::to_string(row));
    }
  }
  ScreenModel screen;
};

TEST_F(ScreenModelTest, EightyCharactersAndALineEndLeaveNoEmptyRow) {
  screen.SetCursor(5, 1);
  screen.PutText(std::string(80, 'A'));
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.col(), 81);  // pending wrap
  // The line end uses up the pending wrap, so the cursor moves down one row, not two.
  screen.EndLine();
  EXPECT_EQ(screen.row(), 6);
  EXPECT_EQ(screen.col(), 1);
  EXPECT_EQ(RowBytes(screen, 5), std::string(80, 'A'));
  EXPECT_EQ(RowBytes(screen, 6), Padded("row 6"));
}

TEST_F(ScreenModelTest, TheEightyFirstCharacterFoldsOntoTheNextRow) {
  screen.SetCursor(5, 1);
  screen.PutText(std::string(80, 'A') + "B");
  EXPECT_EQ(RowBytes(screen, 5), std::string(80, 'A'));
  EXPECT_EQ(screen.At(6, 1).ch, 'B');
  // Folding does not clear the row it enters: B replaces the "r" and the rest of the label stays.
  EXPECT_EQ(RowBytes(screen, 6), Padded("Bow 6"));
  EXPECT_EQ(screen.row(), 6);
  EXPECT_EQ(screen.col(), 2);
}

TEST_F(ScreenModelTest, LineEndOnRowsTwentyFourAndTwentyFiveScrollsTheWindowOnly) {
  for (int start_row : {24, 25}) {
    // The previous pass scrolled the labels away, so they are drawn again before the second start
    // row.
    SetUp();
    screen.SetColor(11, 1);
    screen.SetCursor(start_row, 3);
    screen.EndLine();
    EXPECT_EQ(screen.row(), 24) << start_row;
    EXPECT_EQ(screen.col(), 1) << start_row;
    EXPECT_EQ(RowBytes(screen, 1), Padded("row 2")) << start_row;
    EXPECT_EQ(RowBytes(screen, 23), Padded("row 24")) << start_row;
    EXPECT_EQ(RowBytes(screen, 24), Padded("")) << start_row;
    // Background 1 in the high four bits and foreground 11 in the low four give 0x1B.
    EXPECT_EQ(screen.At(24, 80).attr, 0x1B) << "blank row in the current colour";
    EXPECT_EQ(RowBytes(screen, 25), Padded("row 25")) << start_row;
    EXPECT_EQ(screen.At(25, 1).attr, 0x07);
  }
}

TEST_F(ScreenModelTest, AFullRowTwentyFiveContinuesAtRowTwentyFour) {
  screen.SetCursor(25, 1);
  screen.PutText(std::string(80, 'S'));
  EXPECT_EQ(screen.row(), 25);
  screen.PutText("L");
  EXPECT_EQ(RowBytes(screen, 25), std::string(80, 'S'));
  // The wrap from row 25 acts like a line end there: the window scrolls once, and L lands on the
  // new blank row 24 while the full row 25 stays.
  EXPECT_EQ(RowBytes(screen, 24), Padded("L"));
  EXPECT_EQ(RowBytes(screen, 23), Padded("row 24"));
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.col(), 2);
}

TEST_F(ScreenModelTest, ClearWindowKeepsRowTwentyFive) {
  screen.SetColor(15, 4);
  screen.SetCursor(10, 10);
  screen.ClearWindow();
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowBytes(screen, row), Padded("")) << row;
  EXPECT_EQ(screen.At(1, 1).attr, 0x4F);
  EXPECT_EQ(screen.At(24, 80).attr, 0x4F);
  EXPECT_EQ(RowBytes(screen, 25), Padded("row 25"));
  EXPECT_EQ(screen.At(25, 80).attr, 0x07);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 1);
}

TEST_F(ScreenModelTest, TabsStopAtEveryEighthColumnAndAtTheWrap) {
  struct TabCase {
    int from, to;
  };
  // Stops lie at columns 9, 17 and so on up to 73. From 73 or 80 there is no further stop in the
  // row, so the tab fills to its end and leaves the wrap pending at 81.
  for (TabCase c : {TabCase{1, 9}, TabCase{8, 9}, TabCase{9, 17}, TabCase{73, 81}, TabCase{80, 81}}) {
    SetUp();
    screen.SetColor(0, 7);
    screen.SetCursor(3, c.from);
    screen.PutText("\t");
    EXPECT_EQ(screen.row(), 3) << c.from;
    EXPECT_EQ(screen.col(), c.to) << c.from;
    for (int col = c.from; col < c.to; ++col) {
      // A tab draws blanks in the current colour rather than just moving the cursor, so the cells
      // it passes change attribute too.
      EXPECT_EQ(screen.At(3, col), (Cell{' ', 0x70})) << c.from << " col " << col;
    }
  }
  // At the pending wrap a tab first moves to the next row.
  screen.SetCursor(3, 80);
  // X fills column 80, so the tab wraps to column 1 of row 4 and then runs on to the stop at 9.
  screen.PutText("X\t");
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.col(), 9);
}

TEST_F(ScreenModelTest, ControlBytesActInsteadOfDrawing) {
  screen.SetCursor(5, 5);
  screen.PutText("\a");
  EXPECT_EQ(screen.TakeBeeps(), 1);
  EXPECT_EQ(RowBytes(screen, 5), Padded("row 5"));
  EXPECT_EQ(screen.col(), 5);

  // CR and LF each end the line on their own: A stays at row 5, B starts row 6 and C starts row 7.
  screen.PutText("A\rB\nC");
  EXPECT_EQ(screen.At(5, 5).ch, 'A');
  EXPECT_EQ(RowBytes(screen, 6), Padded("Bow 6"));
  EXPECT_EQ(RowBytes(screen, 7), Padded("Cow 7"));

  screen.SetCursor(10, 10);
  // From (10,10) the column goes 11, 12, 11 and the row 9, 10, 11, which ends at (11,11).
  screen.PutText("\x1c\x1c\x1d\x1e\x1f\x1f");  // right, right, left, up, down, down
  EXPECT_EQ(screen.row(), 11);
  EXPECT_EQ(screen.col(), 11);
  EXPECT_EQ(RowBytes(screen, 10), Padded("row 10"));

  screen.PutText("\x0b");  // home
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 1);

  // The moves stay inside the window.
  screen.PutText("\x1d\x1e");
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 1);
  screen.SetCursor(24, 80);
  screen.PutText("\x1f\x1c");
  EXPECT_EQ(screen.row(), 24);
  // Moving right from column 80 stays there and does not set up a pending wrap at 81.
  EXPECT_EQ(screen.col(), 80);

  // 0, 8, ESC and 127 are glyphs.
  screen.SetCursor(2, 1);
  // The explicit length is needed because the text begins with a NUL, which would otherwise end it
  // at once.
  screen.PutText(std::string("\0\b\x1b\x7f", 4));
  // Four glyphs cover "row " and leave the 2 of the label behind them.
  EXPECT_EQ(RowBytes(screen, 2), Padded(std::string("\0\b\x1b\x7f", 4) + "2"));

  screen.PutText("\x0c");  // clear window
  EXPECT_EQ(RowBytes(screen, 2), Padded(""));
  EXPECT_EQ(RowBytes(screen, 25), Padded("row 25"));
  EXPECT_EQ(screen.row(), 1);
}

TEST_F(ScreenModelTest, SetCursorRejectsCellsOffTheScreen) {
  screen.SetCursor(25, 1);
  screen.SetCursor(1, 80);
  // Column 81 can be reached by drawing but not set. Each refused call must leave the cursor at
  // (1,80), where the last accepted one put it.
  for (auto [row, col] : {std::pair{10, 0}, std::pair{10, 81}, std::pair{26, 1}, std::pair{0, 1}}) {
    try {
      screen.SetCursor(row, col);
      ADD_FAILURE() << row << "," << col << " accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.condition(), Condition::kIllegalFunctionCall);
    }
    EXPECT_EQ(screen.row(), 1);
    EXPECT_EQ(screen.col(), 80);
  }
}

TEST(ScreenModel, SetColorMakesTheAttributeByte) {
  struct ColorCase {
    int foreground, background;
    uint8_t attribute;
  };
  ScreenModel screen;
  EXPECT_EQ(screen.color(), 0x07);
  // The low four bits are the foreground modulo 16, the next three the background modulo 8, and
  // bit 7 is set for foregrounds of 16 and up. So 30 on 4 gives 0x80 + 0x40 + 0x0E = 0xCE, and
  // background 15 counts as 7.
  for (ColorCase c : {ColorCase{11, 1, 0x1B}, ColorCase{15, 1, 0x1F}, ColorCase{7, 0, 0x07},
                      ColorCase{0, 7, 0x70}, ColorCase{14, 4, 0x4E}, ColorCase{15, 4, 0x4F},
                      ColorCase{30, 4, 0xCE}, ColorCase{16, 0, 0x80}, ColorCase{7, 15, 0x77}}) {
    screen.SetColor(c.foreground, c.background);
    EXPECT_EQ(screen.color(), c.attribute) << c.foreground << " on " << c.background;
  }
  screen.SetColor(11, 1);
  // These lie just outside the accepted ranges, 0 to 31 for the foreground and 0 to 15 for the
  // background; a refusal keeps the old colour.
  for (auto [foreground, background] : {std::pair{32, 0}, std::pair{-1, 0}, std::pair{0, 16}, std::pair{0, -1}}) {
    EXPECT_THROW(screen.SetColor(foreground, background), Failure);
    EXPECT_EQ(screen.color(), 0x1B);
  }
  screen.PutText("X");
  EXPECT_EQ(screen.At(1, 1), (Cell{'X', 0x1B}));
}

TEST(ScreenModel, AttributesChangeWithoutTouchingTheCharacterOrCursor) {
  ScreenModel screen;
  screen.SetCursor(3, 4);
  screen.PutText("Q");
  screen.WriteAttribute(3, 4, 0x08);
  EXPECT_EQ(screen.At(3, 4), (Cell{'Q', 0x08}));
  EXPECT_EQ(screen.ReadAttribute(3, 4), 0x08);
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.col(), 5);
  EXPECT_THROW(screen.ReadAttribute(26, 1), Failure);
  EXPECT_THROW(screen.WriteAttribute(1, 81, 0), Failure);
}

TEST_F(ScreenModelTest, PlainOutputScrollsTheWholeScreenAtTheBottom) {
  screen.SetCursor(25, 1);
  // Unlike a line end in the window, this one moves row 25 up as well and writes on the bottom
  // row.
  screen.PutPlain("\nDisk full");
  EXPECT_EQ(RowBytes(screen, 25), Padded("Disk full"));
  EXPECT_EQ(RowBytes(screen, 24), Padded("row 25"));
  EXPECT_EQ(RowBytes(screen, 1), Padded("row 2"));
}

TEST_F(ScreenModelTest, LineEndsWithNothingDrawnScrollAsIfEachWereSeen) {
  // Line ends in a row at the bottom (a listing nobody sees) leave the rows
  // as that many scrolls would, whether the cells are read before anything
  // is drawn again, after a colour change, or after a glyph.
  for (int line_ends : {1, 2, 23, 24, 25, 47, 48, 49, 100, 967}) {
    SCOPED_TRACE(line_ends);
    for (int way = 0; way < 3; ++way) {
      SCOPED_TRACE(way);
      ScreenModel model;
      model.SetColor(7, 0);
      for (int row = 1; row <= 25; ++row) {
        model.SetCursor(row, 1);
        model.PutText("row " + std::to_string(row));
      }
      model.SetColor(14, 1);
      model.SetCursor(24, 1);
      for (int i = 0; i < line_ends; ++i) model.EndLine();
      // The blank rows must keep the colour in force when they scrolled in, 0x1E, not this later
      // one.
      if (way == 1) model.SetColor(2, 3);
      if (way == 2) model.PutText("x");
      const ScreenModel& seen = model;
      for (int row = 1; row <= 24; ++row) {
        SCOPED_TRACE(row);
        // Each line end moves the rows up by one, so row 1 after 23 of them shows old row 24, and
        // after 24 or more the window holds no label.
        const int from = row + line_ends;
        std::string expected;
        if (way == 2 && row == 24) {
          expected = "x";
        } else if (from <= 24) {
          expected.append("row ").append(std::to_string(from));
        }
        EXPECT_EQ(RowBytes(model, row), Padded(expected));
        EXPECT_EQ(seen.At(row, 80).attr, from <= 24 ? 0x07 : 0x1E);
      }
      EXPECT_EQ(RowBytes(model, 25), Padded("row 25"));
      // The count stops at the window's 24 rows, beyond which nothing old is left to move, and
      // taking it resets it to zero.
      EXPECT_EQ(model.TakeScrolls(), std::min(line_ends, 24));
      EXPECT_EQ(model.TakeScrolls(), 0);
    }
  }
}

TEST_F(ScreenModelTest, ALongListingScrollsEveryRowAndNothingElse) {
  // More scrolls than the window has rows, in colours that change on the
  // way: every row shows the line that scrolled to it, in its colour, with
  // cells the line did not cover blank in the colour of its scroll.
  screen.SetCursor(24, 1);
  for (int line = 1; line <= 61; ++line) {
    // The colour is set before the line end so that the row scrolled in is blank in the same
    // colour as the text then drawn on it.
    screen.SetColor(line % 16, 1);
    screen.EndLine();
    screen.PutText("line " + std::to_string(line));
  }
  for (int row = 1; row <= 24; ++row) {
    const int line = 37 + row;
    SCOPED_TRACE(row);
    EXPECT_EQ(RowBytes(screen, row), Padded("line " + std::to_string(line)));
    EXPECT_EQ(screen.ReadAttribute(row, 1), 0x10 + line % 16);
    EXPECT_EQ(screen.ReadAttribute(row, 80), 0x10 + line % 16);
  }
  EXPECT_EQ(RowBytes(screen, 25), Padded("row 25"));
  EXPECT_EQ(screen.ReadAttribute(25, 1), 0x07);
  EXPECT_EQ(screen.TakeScrolls(), 24);

  // The fatal report's plain output then scrolls all 25 rows in order.
  screen.SetCursor(25, 1);
  screen.PutPlain("\nDisk full");
  EXPECT_EQ(RowBytes(screen, 1), Padded("line 39"));
  EXPECT_EQ(RowBytes(screen, 23), Padded("line 61"));
  EXPECT_EQ(RowBytes(screen, 24), Padded("row 25"));
  EXPECT_EQ(RowBytes(screen, 25), Padded("Disk full"));
  // And the window scrolls on from there.
  screen.SetCursor(24, 1);
  screen.EndLine();
  EXPECT_EQ(RowBytes(screen, 1), Padded("line 40"));
  // The plain output moved the old bottom row into the window at row 24, so it now scrolls like
  // any other line there.
  EXPECT_EQ(RowBytes(screen, 23), Padded("row 25"));
  EXPECT_EQ(RowBytes(screen, 24), Padded(""));
  EXPECT_EQ(RowBytes(screen, 25), Padded("Disk full"));
}

TEST_F(ScreenModelTest, EndLinesDoesWhatAsManyLineEndsDo) {
  // From rows above the bottom, at it and on row 25, with scrolls already
  // waiting or not: the screen, the cursor, the version and the scrolls a
  // display takes are those of the line ends made one by one.
  for (int start_row : {1, 10, 23, 24, 25}) {
    for (int waiting : {0, 3}) {
      // The counts fall on both sides of the point where scrolling begins: from row 10, 13 line
      // ends stop on row 23, 14 reach row 24, and 24 add ten scrolls. Zero must change nothing,
      // not even the column.
      for (uint64_t count : {0, 1, 2, 13, 14, 24, 25, 50}) {
        SCOPED_TRACE(::testing::Message() << start_row << " " << waiting << " " << count);
        ScreenModel one_by_one = screen;
        one_by_one.SetCursor(24, 1);
        for (int i = 0; i < waiting; ++i) one_by_one.EndLine();
        one_by_one.SetColor(14, 1);
        one_by_one.SetCursor(start_row, 7);
        // The copy is taken after the waiting scrolls and the colour change, so both models start
        // from the same state, including scrolls not yet taken.
        ScreenModel at_once = one_by_one;
        for (uint64_t i = 0; i < count; ++i) one_by_one.EndLine();
        at_once.EndLines(count);
        EXPECT_EQ(at_once.row(), one_by_one.row());
        EXPECT_EQ(at_once.col(), one_by_one.col());
        EXPECT_EQ(at_once.version(), one_by_one.version());
        // Drawing on both before comparing shows that the next glyph lands on the same cell after
        // either route.
        for (ScreenModel* model : {&one_by_one, &at_once}) model->PutText("x");
        for (int row = 1; row <= ScreenModel::kRows; ++row) {
          EXPECT_EQ(RowBytes(at_once, row), RowBytes(one_by_one, row)) << row;
          EXPECT_EQ(at_once.ReadAttribute(row, 80), one_by_one.ReadAttribute(row, 80)) << row;
        }
        EXPECT_EQ(at_once.TakeScrolls(), one_by_one.TakeScrolls());
      }
    }
  }
}

TEST(ScreenModel, TextAtOnceDrawsWhatItsBytesOneByOneDraw) {
  // Stretches of glyphs of every length among control bytes that are drawn
  // (1, 27, 0) and ones that act (tab, CR, LF, the cursor moves), from
  // every column, in changing colours, across the fold and the scroll.
  std::mt19937 random(80);
  const char kBytes[] = {'A', 'b', ' ', '~', '\x7f', '\xBA', '\xFF', '\x01', '\x1b', '\0',
                         '\t', '\r', '\n', '\x1c', '\x1d', '\x1e', '\x1f'};
  for (int n = 0; n < 300; ++n) {
    ScreenModel at_once;
    ScreenModel one_by_one;
    const int row = 1 + static_cast<int>(random() % 25);
    const int col = 1 + static_cast<int>(random() % 80);
    for (ScreenModel* screen : {&at_once, &one_by_one}) screen->SetCursor(row, col);
    for (int piece = 0; piece < 6; ++piece) {
      std::string text(random() % 120, 'x');
      // Mostly glyphs, as a listing is.
      for (char& c : text) c = random() % 3 == 0 ? kBytes[random() % sizeof kBytes] : 'a' + random() % 26;
      const int foreground = static_cast<int>(random() % 16);
      for (ScreenModel* screen : {&at_once, &one_by_one}) screen->SetColor(foreground, 1);
      at_once.PutText(text);
      for (char c : text) one_by_one.PutText(std::string(1, c));
    }
    ASSERT_EQ(at_once.row(), one_by_one.row()) << n;
    ASSERT_EQ(at_once.col(), one_by_one.col()) << n;
    for (int r = 1; r <= ScreenModel::kRows; ++r) {
      ASSERT_EQ(at_once.RowCells(r), one_by_one.RowCells(r)) << "case " << n << ", row " << r;
    }
  }
}


/// Every row handed over, as cells.
struct KeptCells : RowKeeper {
  void KeepRow(const Cell* cells) override { rows.emplace_back(cells, cells + ScreenModel::kCols); }
  std::vector<std::vector<Cell>> rows;
};

TEST(ScreenModel, AListingLineKeptAsALineShowsWhatItsRunsDrawnOneByOneShow) {
  // Lines of a listing (a lead, then text with ESC E / ESC F pairs, other
  // ESC pairs, lone ESCs and now and then a control byte) of every width
  // around the row's, written as lines where the screen takes them so and
  // run by run on a second screen, with the window scrolling and its rows
  // kept: the cells, the cursor, the colour and the rows kept are the same.
  std::mt19937 random(23);
  const char kOdd[] = {'\x1b', '\x1b', '\x1b', '\x01', '\t', '\x1c', '\a', '\xB3', '\xFF'};
  constexpr uint8_t kEmphasis = 0x1F;
  constexpr uint8_t kListing = 0x1B;
  int as_lines = 0;
  for (int n = 0; n < 200; ++n) {
    ScreenModel as_line;
    ScreenModel by_runs;
    KeptCells kept_line;
    KeptCells kept_runs;
    const int row = 1 + static_cast<int>(random() % 25);
    const int col = 1 + static_cast<int>(random() % 3 == 0 ? random() % 80 : 0);
    for (ScreenModel* screen : {&as_line, &by_runs}) {
      screen->SetColor(11, 1);
      screen->ClearWindow();
      screen->SetCursor(row, col);
    }
    as_line.KeepRowsIn(kept_line);
    by_runs.KeepRowsIn(kept_runs);
    for (int piece = 0; piece < 40; ++piece) {
      std::string lead(random() % 20, ' ');
      for (char& c : lead) c = random() % 2 == 0 ? '\xB3' : random() % 30 == 0 ? '\x01' : ' ';
      std::string text;
      const std::size_t size = random() % 110;
      while (text.size() < size) {
        const unsigned pick = random() % 12;
        if (pick == 0) {
          text += "\x1b" "E";
        } else if (pick == 1) {
          text += "\x1b" "F";
        } else if (pick == 2 && random() % 4 == 0) {
          text += kOdd[random() % sizeof kOdd];
        } else {
          text += static_cast<char>('a' + random() % 26);
        }
      }
      std::vector<ScreenRun> runs;
      ForEachScreenRun(text, [&runs](const ScreenRun& run) { runs.push_back(run); });
      if (as_line.PutListingLine(lead, text, kEmphasis, kListing)) {
        ++as_lines;
      } else {
        as_line.PutText(lead);
        for (const ScreenRun& run : runs) {
          if (run.colour == RunColour::kEmphasis) as_line.SetColor(15, 1);
          if (run.colour == RunColour::kListing) as_line.SetColor(11, 1);
          as_line.PutText(std::string_view(text).substr(run.from, run.length));
        }
      }
      by_runs.PutText(lead);
      for (const ScreenRun& run : runs) {
        if (run.colour == RunColour::kEmphasis) by_runs.SetColor(15, 1);
        if (run.colour == RunColour::kListing) by_runs.SetColor(11, 1);
        by_runs.PutText(std::string_view(text).substr(run.from, run.length));
      }
      ASSERT_EQ(as_line.row(), by_runs.row()) << n;
      ASSERT_EQ(as_line.col(), by_runs.col()) << n;
      ASSERT_EQ(as_line.color(), by_runs.color()) << n;
      if (random() % 5 == 0) {
        for (int r = 1; r <= ScreenModel::kRows; ++r) {
          ASSERT_EQ(as_line.RowCells(r), by_runs.RowCells(r)) << "case " << n << ", row " << r;
        }
      }
      as_line.EndLine();
      by_runs.EndLine();
    }
    for (int r = 1; r <= ScreenModel::kRows; ++r) {
      ASSERT_EQ(as_line.RowCells(r), by_runs.RowCells(r)) << "case " << n << ", row " << r;
    }
    as_line.StopKeepingRows();
    by_runs.StopKeepingRows();
    ASSERT_EQ(kept_line.rows, kept_runs.rows) << n;
  }
  // Most of them went in as lines.
  EXPECT_GT(as_lines, 200 * 40 / 3);
}

}  // namespace
}  // namespace strata
