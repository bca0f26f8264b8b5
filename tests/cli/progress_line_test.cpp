/*
 * Drives ProgressLine with a hand-set clock and a string that collects its output, so that what it
 * draws, when it draws and what its destructor clears are compared byte for byte.
 */
#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <string>

namespace strata {
namespace {

TEST(ProgressLineTest, ShownAfterASecondRedrawnInPlaceAndCleared) {
  // Not zero, so that a line taking the clock's reading for the time since its construction would
  // draw at the first step and fail.
  int64_t now = 5000;
  std::string written;
  {
    ProgressLine line("big.bas", 10000, [&now] { return now; },
                      [&written](std::string_view bytes) { written.append(bytes); });
    // The steps share one line, so their order matters: 1100 comes 99 ms after a draw and stays
    // silent, 1300 comes 299 ms after it and draws 5000 of 10000 bytes as 50%. A page count of 0
    // is left out.
    const struct {
      int64_t at;  // ms after the start
      long lines;
      uint64_t bytes;
      int32_t pages;
      std::string shown;  // what is written then
    } steps[] = {
        {0, 512, 1000, 0, ""},
        {1000, 1024, 2000, 0, ""},  // a second is not more than a second
        {1001, 1536, 3000, 0, "\r\x1b[Kstrata: big.bas: 30%, line 1536"},
        {1100, 2048, 4000, 0, ""},  // redrawn only so often
        {1300, 2560, 5000, 41, "\r\x1b[Kstrata: big.bas: 50%, line 2560, page 41"},
        // The counted line ends may make more than the file: never 100%.
        {1600, 3072, 12000, 42, "\r\x1b[Kstrata: big.bas: 99%, line 3072, page 42"},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.at);
      now = 5000 + step.at;
      written.clear();
      line.Reached(step.lines, step.bytes, step.pages);
      EXPECT_EQ(written, step.shown);
    }
    // Emptied before the scope ends, so that the check below sees only the destructor's bytes.
    written.clear();
  }
  EXPECT_EQ(written, "\r\x1b[K") << "cleared at the end";
}

TEST(ProgressLineTest, NothingToClearWhenNothingWasShownAndALongNameGivesWay) {
  int64_t now = 0;
  std::string written;
  {
    ProgressLine quick("a.bas", 0, [&now] { return now; },
                       [&written](std::string_view bytes) { written.append(bytes); });
    quick.Reached(512, 100, 0);
  }
  EXPECT_EQ(written, "") << "a run of less than a second shows nothing";

  const std::string name = "/a/very/long/path/" + std::string(100, 'x') + "/PROGRAM.BAS";
  ProgressLine line(name, 0, [&now] { return now; },
                    [&written](std::string_view bytes) { written.append(bytes); });
  now = 2000;
  line.Reached(512, 100, 0);
  ASSERT_EQ(written.rfind("\r\x1b[K", 0), 0u);
  // Drops the four bytes of the carriage return and erase sequence, which take up no columns.
  const std::string shown = written.substr(4);
  EXPECT_EQ(shown.size(), ProgressLine::kWidth) << shown;
  EXPECT_EQ(shown.rfind("strata: ...", 0), 0u) << shown;
  EXPECT_TRUE(shown.ends_with("/PROGRAM.BAS: line 512")) << "no size known, no percent";
}

}  // namespace
}  // namespace strata
