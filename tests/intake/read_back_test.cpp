// The listing kept by a run, read again at the closing wait: the rows come
// back from the temporary files exactly as they were kept, and the scroll
// keys move the view over them while any other key ends the wait with the
// closing screen as the run left it.

#include "intake/read_back.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "intake/listing_history.h"
#include "support/paced_keys.h"
#include "support/screen_picture.h"

namespace strata {
namespace {

using testing::AttributeRuns;
using testing::RowText;

const std::string kUp = "\x1b[A";
const std::string kDown = "\x1b[B";
const std::string kPageUp = "\x1b[5~";
const std::string kPageDown = "\x1b[6~";
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";

/// Row n of a made-up listing: "ROW n" with the number emphasised, a lead
/// line of box characters on every third row, a row of 80 characters in
/// four colours on every seventh, a red blank row on every eleventh.
ScreenModel::Row MadeRow(int n) {
  ScreenModel::Row row;
  row.fill(Cell{' ', 0x1B});
  if (n % 11 == 10) {
    row.fill(Cell{' ', 0x4E});
    return row;
  }
  if (n % 7 == 6) {
    for (int col = 0; col < 80; ++col) {
      row[col] = Cell{static_cast<uint8_t>('A' + col % 26), static_cast<uint8_t>(0x10 + col / 20)};
    }
    return row;
  }
  std::string text = (n % 3 == 0 ? "\xBA    \xC9\xCD\xCD\xCD>" : "") + std::string("ROW ");
  for (std::size_t i = 0; i < text.size(); ++i) row[i].ch = static_cast<uint8_t>(text[i]);
  const std::string number = std::to_string(n);
  for (std::size_t i = 0; i < number.size(); ++i) {
    row[text.size() + i] = Cell{static_cast<uint8_t>(number[i]), 0x1F};
  }
  return row;
}

/// Row n of the history when it is kept as a line: a lead, then text with
/// an emphasised number, with as many bytes as the row number says.
ScreenLine MadeLine(int n) {
  ScreenLine line;
  line.fill = static_cast<uint8_t>(0x10 + n % 7);
  line.start = 0x1B;
  line.emphasis = 0x1F;
  line.listing = 0x1B;
  const std::string lead = std::string(n % 9, '\xB3');
  const std::string text = "LINE \x1b" "E" + std::to_string(n) + "\x1b" "F" + std::string(n % 40, 'x');
  line.lead = static_cast<uint8_t>(lead.size());
  line.size = static_cast<uint8_t>(lead.size() + text.size());
  (lead + text).copy(line.bytes, line.size);
  return line;
}

ScreenModel::Row LaidLine(int n) {
  ScreenModel::Row row;
  MadeLine(n).LayInto(row.data());
  return row;
}

class ReadBackTest : public ::testing::Test {
 protected:
  ReadBackTest() {
    // The temporary files go to a folder of the test.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "strata-readback-XXXXXX").string();
    tmp_ = ::mkdtemp(pattern.data());
    const char* before = ::getenv("TMPDIR");
    if (before != nullptr) tmpdir_before_ = before;
    ::setenv("TMPDIR", tmp_.c_str(), 1);
  }
  ~ReadBackTest() override {
    if (tmpdir_before_) {
      ::setenv("TMPDIR", tmpdir_before_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    std::filesystem::remove_all(tmp_);
  }

  /// The closing screen: rows 1 to 24 the last 24 rows kept, row 23 and 25
  /// their messages.
  void DrawClosingScreen(int rows) {
    ScreenModel& screen = rig.console.screen();
    for (int row = 1; row <= 24; ++row) {
      const int n = rows - 24 + row - 1;
      ScreenModel::Row cells;
      cells.fill(Cell{' ', 0x1B});
      if (n >= 0) cells = MadeRow(n);
      screen.PutRow(row, cells);
    }
    screen.SetColor(14, 4);
    screen.SetCursor(23, 20);
    screen.PutText("CLOSING MESSAGE");
    screen.SetCursor(25, 27);
    screen.PutText("PRESS ANY KEY TO CONTINUE!");
    screen.SetColor(11, 1);
  }

  std::vector<ScreenModel::Row> Rows(const ScreenModel& screen) {
    std::vector<ScreenModel::Row> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(screen.RowCells(row));
    return rows;
  }

  testing::PacedRig rig;
  std::filesystem::path tmp_;
  std::optional<std::string> tmpdir_before_;
};

TEST_F(ReadBackTest, RowsComeBackAsTheyWereKept) {
  ListingHistory history;
  // Every third row is kept as the line written into it. The rows fill
  // several of the blocks the history writes at a time.
  constexpr int kKept = 3000;
  const auto expected = [](int n) { return n % 3 == 1 ? LaidLine(n) : MadeRow(n); };
  for (int n = 0; n < kKept; ++n) {
    if (n % 3 == 1) {
      history.KeepLine(MadeLine(n));
    } else {
      const ScreenModel::Row row = MadeRow(n);
      history.KeepRow(row.data());
    }
  }
  EXPECT_EQ(history.rows(), static_cast<uint64_t>(kKept));
  EXPECT_TRUE(history.complete());
  // Nothing of them can be seen in the folder: the files have no name.
  EXPECT_TRUE(std::filesystem::is_empty(tmp_));
  struct Case {
    uint64_t first;
    std::size_t count;
    std::size_t expected;
  };
  for (const Case& c : {Case{0, 23, 23}, Case{150, 1, 1}, Case{1500, 64, 64},
                        Case{kKept - 10, 23, 10}, Case{kKept - 1, 5, 1}, Case{kKept, 5, 0},
                        Case{0, kKept, kKept}}) {
    SCOPED_TRACE(c.first);
    const std::vector<ScreenModel::Row> rows = history.ReadRows(c.first, c.count);
    ASSERT_EQ(rows.size(), c.expected);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(rows[k], expected(static_cast<int>(c.first + k))) << k;
    }
  }
}

TEST_F(ReadBackTest, ScrollKeysMoveTheViewAndAnotherKeyEndsTheWait) {
  constexpr int kRows = 100;
  ListingHistory history;
  for (int n = 0; n < kRows; ++n) history.KeepRow(MadeRow(n).data());
  DrawClosingScreen(kRows);
  const std::vector<ScreenModel::Row> closing = Rows(rig.console.screen());

  // Each key, and the row of the listing that row 1 shows after it (-1:
  // the closing screen). The closing screen starts at row 76.
  struct Step {
    std::string key;
    int top;
  };
  const std::vector<Step> steps = {
      {kPageUp, 53}, {kUp, 52},       {kHome, 0}, {kUp, 0},    {kPageDown, 23}, {kDown, 24},
      {kEnd, -1},    {kDown, -1},     {kUp, 75},  {kDown, -1}, {kPageUp, 53},   {kPageDown, -1},
      {kUp, 75},     {kPageDown, -1}, {kHome, 0}, {"x", -1},
  };
  std::vector<std::vector<ScreenModel::Row>> seen;
  rig.keys.on_arrival = [&] { seen.push_back(Rows(rig.console.screen())); };
  for (const Step& step : steps) rig.keys.TypeLater(step.key);
  ReadBack(rig.console, history);
  seen.push_back(Rows(rig.console.screen()));
  ASSERT_EQ(seen.size(), steps.size() + 1);
  EXPECT_EQ(seen[0], closing);

  const std::string keys_row =
      " SCROLL: <UP> <DOWN> <PGUP> <PGDN> <HOME> <END>  |  ANY OTHER KEY TO CONTINUE!  ";
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(testing::Cp437ToUtf8(steps[k].key) + " step " + std::to_string(k));
    const std::vector<ScreenModel::Row>& shown = seen[k + 1];
    if (steps[k].top < 0) {
      EXPECT_EQ(shown, closing);
      continue;
    }
    for (int row = 1; row <= 23; ++row) {
      EXPECT_EQ(shown[row - 1], MadeRow(steps[k].top + row - 1)) << "row " << row;
    }
    ScreenModel picture;
    picture.PutRow(24, shown[23]);
    picture.PutRow(25, shown[24]);
    EXPECT_EQ(RowText(picture, 24), std::string(80, ' '));
    EXPECT_EQ(AttributeRuns(picture, 24), "1B*80");
    EXPECT_EQ(RowText(picture, 25), keys_row);
    EXPECT_EQ(AttributeRuns(picture, 25), "4E*80");
  }
  // The wait ended with the screen, its cursor and colour as the run left them.
  EXPECT_EQ(rig.console.screen().row(), 25);
  EXPECT_EQ(rig.console.screen().col(), 53);
  EXPECT_EQ(rig.console.screen().color(), 0x1B);
}

TEST_F(ReadBackTest, AListingThatFitsOnTheClosingScreenDoesNotScroll) {
  for (int rows : {0, 10, 24}) {
    SCOPED_TRACE(rows);
    ListingHistory history;
    for (int n = 0; n < rows; ++n) history.KeepRow(MadeRow(n).data());
    DrawClosingScreen(rows);
    const std::vector<ScreenModel::Row> closing = Rows(rig.console.screen());
    std::vector<std::vector<ScreenModel::Row>> seen;
    rig.keys.on_arrival = [&] { seen.push_back(Rows(rig.console.screen())); };
    for (const std::string& key : {kPageUp, kHome, kUp, kEnd, std::string("\r")}) {
      rig.keys.TypeLater(key);
    }
    ReadBack(rig.console, history);
    seen.push_back(Rows(rig.console.screen()));
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& shown : seen) EXPECT_EQ(shown, closing);
    EXPECT_TRUE(rig.keys.drained());
  }
}

}  // namespace
}  // namespace strata
