// The terminal display's output played into libvterm: whatever the model
// went through, the terminal ends up showing exactly the model.

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "console/screen_model.h"
#include "host/terminal_display.h"
#include "host/terminal_output.h"
#include "support/virtual_terminal.h"

namespace strata {
namespace {

/// Plays every update into a virtual terminal and counts the bytes.
class TerminalSink : public OutputSink {
 public:
  void Write(std::string_view bytes) override {
    term.Feed(bytes);
    total += bytes.size();
    ++writes;
  }
  testing::VirtualTerminal term{25, 80};
  std::size_t total = 0;
  int writes = 0;
};

void ExpectShows(const testing::VirtualTerminal& term, const ScreenModel& model) {
  int differences = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const Cell& cell = model.At(row, col);
      // Byte 0 is drawn as a blank.
      const uint8_t shown_as = cell.ch == 0 ? ' ' : cell.ch;
      if (term.Byte(row, col) == shown_as && term.Attribute(row, col) == cell.attr) continue;
      if (++differences <= 5) {
        ADD_FAILURE() << "row " << row << " col " << col << ": byte " << int(term.Byte(row, col))
                      << " attribute " << term.Attribute(row, col) << ", model has " << int(cell.ch)
                      << " / " << int(cell.attr);
      }
    }
  }
  ASSERT_EQ(differences, 0);
  EXPECT_EQ(term.cursor_row(), model.row());
  EXPECT_EQ(term.cursor_col(), std::min(model.col(), 80));
}

class DisplayThroughTerminal : public ::testing::Test {
 protected:
  TerminalSink sink;
  int64_t now = 0;
  TerminalDisplay display{sink, [this] { return now; }};
  ScreenModel model;
};

/// How often each kind of change comes in a random drawing.
struct Mix {
  const char* name;
  int scattered_text;  // text at a random place, any bytes
  int colour;
  int listing_line;  // a line at the cursor and a line end
  int attribute;
  int clear;
  int present;
};

void PrintTo(const Mix& mix, std::ostream* out) { *out << mix.name; }

class RandomDrawing : public DisplayThroughTerminal, public ::testing::WithParamInterface<Mix> {};

TEST_P(RandomDrawing, EndsUpExactlyOnTheTerminal) {
  const Mix mix = GetParam();
  std::mt19937 random(20240611);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const int total =
      mix.scattered_text + mix.colour + mix.listing_line + mix.attribute + mix.clear + mix.present;
  for (int step = 0; step < 4000; ++step) {
    int choice = pick(1, total);
    if ((choice -= mix.scattered_text) <= 0) {
      model.SetCursor(pick(1, 25), pick(1, 80));
      std::string text;
      for (int n = pick(1, 12); n > 0; --n) {
        // Glyphs of every kind, the control bytes that act, line ends.
        int byte = pick(0, 255);
        if (byte == 7 || byte == 12) byte = 'x';  // no bells or clears here
        text.push_back(static_cast<char>(byte));
      }
      model.PutText(text);
    } else if ((choice -= mix.colour) <= 0) {
      model.SetColor(pick(0, 31), pick(0, 7));
    } else if ((choice -= mix.listing_line) <= 0) {
      model.PutLine(std::string(pick(0, 3) * 5, ' ') + "line " + std::to_string(step));
    } else if ((choice -= mix.attribute) <= 0) {
      model.WriteAttribute(pick(1, 25), pick(1, 80), static_cast<uint8_t>(pick(0, 255)));
    } else if ((choice -= mix.clear) <= 0) {
      model.ClearWindow();
    } else {
      now += pick(0, 40);
      display.Present(model, pick(0, 3) == 0);
    }
  }
  display.Present(model, true);
  ExpectShows(sink.term, model);
}

INSTANTIATE_TEST_SUITE_P(Mixes, RandomDrawing,
                         ::testing::Values(Mix{"scattered", 30, 20, 20, 10, 1, 10},
                                           Mix{"listing", 2, 10, 40, 1, 0, 10},
                                           Mix{"long_bursts", 5, 10, 80, 2, 1, 2}),
                         [](const ::testing::TestParamInfo<Mix>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(DisplayThroughTerminal, ListingCostsAboutOneLinePerLine) {
  model.SetColor(11, 1);
  model.ClearWindow();
  model.SetCursor(25, 1);
  model.SetColor(15, 4);
  model.PutText("status bar" + std::string(70, ' '));
  model.SetColor(11, 1);
  model.SetCursor(24, 1);
  display.Present(model, true);
  const std::size_t start = sink.total;
  constexpr int kLines = 2000;
  for (int line = 0; line < kLines; ++line) {
    model.PutText("\xBA    \xC9\xCD\xCD\xCD>");
    model.SetColor(15, 1);
    model.PutText("IF ");
    model.SetColor(11, 1);
    model.PutLine("COUNT% > " + std::to_string(line) + " THEN");
    now += 1;
    if (line % 7 == 0) display.Present(model, true);  // the reading loop's polls
  }
  display.Present(model, true);
  ExpectShows(sink.term, model);
  // A line of 80 cells plus its colours and the scroll: well under 200 bytes.
  EXPECT_LT((sink.total - start) / kLines, 200u);
  EXPECT_EQ(sink.term.RowBytes(25, 1, 10), "status bar");
}

}  // namespace
}  // namespace strata
