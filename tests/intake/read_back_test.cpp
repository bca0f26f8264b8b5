// The listing kept by a run, read again at the closing wait: the rows come
// back from the temporary files exactly as they were kept, and the scroll
// keys move the view over them while any other key ends the wait with the
// closing screen as the run left it.

#include "intake/read_back.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <optional>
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

/// While it lives, the files of this process can grow no more: every write
/// to the temporary files is refused, as on a full disk.
class DiskRefusingWrites {
 public:
  DiskRefusingWrites() {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    rlimit none = before_;
    none.rlim_cur = 0;
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~DiskRefusingWrites() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit before_{};
  void (*old_handler_)(int) = SIG_DFL;
};

/// The rows of a history made to end exactly where a case says: one record
/// is 2 bytes and 2 a cell for a row of cells (the blanks that end it left
/// out), 7 and 1 a byte for a row kept as a line.
struct MadeHistory {
  std::vector<ScreenModel::Row> expected;
  uint64_t bytes = 0;
  // The rows whose records start inside the memory part.
  uint64_t memory_rows = 0;

  void Keep(ListingHistory& history, std::size_t record_size) {
    const int n = static_cast<int>(expected.size());
    if (bytes < ListingHistory::kMemoryFull) ++memory_rows;
    bytes += record_size;
    if (record_size % 2 == 0 && record_size <= 2 + 2 * 80 && (record_size < 7 || n % 2 == 0)) {
      // A row of cells with (size - 2) / 2 of them before its blanks.
      ScreenModel::Row row;
      row.fill(Cell{' ', static_cast<uint8_t>(0x10 + n % 5)});
      for (std::size_t col = 0; col < (record_size - 2) / 2; ++col) {
        row[col] = Cell{static_cast<uint8_t>('A' + (n + col) % 26), static_cast<uint8_t>(0x1F)};
      }
      history.KeepRow(row.data());
      expected.push_back(row);
      return;
    }
    ScreenLine line;
    line.fill = static_cast<uint8_t>(0x10 + n % 7);
    line.start = 0x1B;
    line.emphasis = 0x1F;
    line.listing = 0x1B;
    line.size = static_cast<uint8_t>(record_size - 7);
    line.lead = static_cast<uint8_t>(std::min<int>(line.size, n % 5));
    for (std::size_t i = 0; i < line.size; ++i) {
      line.bytes[i] = i < line.lead ? '\xB3' : static_cast<char>('a' + (n + i) % 26);
    }
    if (line.size >= line.lead + 4) {
      line.bytes[line.lead] = '\x1b';
      line.bytes[line.lead + 1] = 'E';
    }
    history.KeepLine(line);
    ScreenModel::Row row;
    line.LayInto(row.data());
    expected.push_back(row);
  }

  /// Rows until the records end at `end`, the last of them `last` bytes.
  void KeepUpTo(ListingHistory& history, uint64_t end, std::size_t last) {
    const uint64_t start = end - last;
    // No filler of fewer than 7 bytes is left but an even one.
    while (start - bytes > 167) Keep(history, start - bytes - 162 < 7 ? 150 : 162);
    if (start > bytes) Keep(history, static_cast<std::size_t>(start - bytes));
    Keep(history, last);
  }
};

TEST_F(ReadBackTest, RowsComeBackAcrossTheEndOfTheMemoryPart) {
  constexpr uint64_t kFull = ListingHistory::kMemoryFull;
  struct Case {
    const char* name;
    // Where the records end before the rows after them, and the size of
    // the last of them (no records at all when end is 0).
    uint64_t end;
    std::size_t last;
    int after;
    // Whether a disk that refuses every write loses the rows after the
    // memory part: it does once they fill a block of the file.
    bool refused_loses_rows;
  };
  for (const Case& c : {
           Case{"an empty history", 0, 0, 0, false},
           Case{"a few rows", 1000, 162, 0, false},
           Case{"rows ending exactly at the end of the part", kFull, 162, 0, false},
           Case{"rows ending exactly at the end, a few after", kFull, 162, 30, false},
           Case{"rows ending exactly at the end, several blocks after", kFull, 2, 3000, true},
           Case{"rows ending a byte before the end, a row after", kFull - 1, 9, 1, false},
           Case{"a row straddling the end, a few after", kFull + 100, 162, 30, false},
           Case{"a line straddling the end, several blocks after", kFull + 3, 167, 1000, true},
       }) {
    for (const bool refusing : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (refusing ? ", disk refusing writes" : ""));
      std::optional<DiskRefusingWrites> full_disk;
      ListingHistory history;
      if (refusing) full_disk.emplace();
      MadeHistory made;
      if (c.end > 0) made.KeepUpTo(history, c.end, c.last);
      ASSERT_EQ(made.bytes, c.end);
      for (int k = 0; k < c.after; ++k) made.Keep(history, k % 3 == 0 ? 2 + 2 * (k % 81) : 7 + k % 161);
      const bool loses = refusing && c.refused_loses_rows;
      const uint64_t kept = loses ? made.memory_rows : made.expected.size();
      EXPECT_EQ(history.complete(), !loses);
      ASSERT_EQ(history.rows(), kept);
      EXPECT_TRUE(std::filesystem::is_empty(tmp_));
      // The whole history, windows of a screen around the end of the memory
      // part and at the end, and past the end.
      std::vector<uint64_t> firsts = {0, kept, kept + 5};
      for (const uint64_t back : {1, 2, 23, 64, 65}) {
        if (made.memory_rows >= back) firsts.push_back(made.memory_rows - back);
        if (kept >= back) firsts.push_back(kept - back);
      }
      firsts.push_back(made.memory_rows);
      for (const uint64_t first : firsts) {
        SCOPED_TRACE(first);
        const std::size_t count = first == 0 ? made.expected.size() + 5 : 23;
        const std::vector<ScreenModel::Row> rows = history.ReadRows(first, count);
        const uint64_t shown = first >= kept ? 0 : std::min<uint64_t>(count, kept - first);
        ASSERT_EQ(rows.size(), shown);
        for (std::size_t k = 0; k < rows.size(); ++k) {
          ASSERT_EQ(rows[k], made.expected[first + k]) << k;
        }
      }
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
