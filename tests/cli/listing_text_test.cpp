// The text and HTML listings are written to their output a block at a time
// while the run goes on, and a failing output is told at the end.

#include "cli/listing_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "console/condition.h"
#include "console/cp437.h"
#include "console/ports.h"
#include "listing/keywords.h"
#include "support/raised_by.h"

namespace strata::testing {
namespace {

/// Keeps every write; from the write numbered fail_at on, raises "Disk full".
class RecordingOutput : public OutputFile {
 public:
  void Write(std::string_view bytes) override {
    ++writes;
    if (fail_at > 0 && writes >= fail_at) Fail(Condition::kDiskFull);
    largest = std::max(largest, bytes.size());
    text.append(bytes);
  }
  void Close() override {}

  std::string text;
  int writes = 0;
  int fail_at = 0;
  std::size_t largest = 0;
};

constexpr int kLines = 20000;

/// A line of the listing: a lead line, a keyword and the rest.
void PutLine(ListingSink& sink, int i) {
  sink.PutLine("\xBA    ", "\x1b" "EPRINT\x1b" "F \"<" + std::to_string(i) + ">\"",
               TextEncoding::kCp437);
}

TEST(StreamedListingTest, TextGoesOutInBlocksWhileTheListingGrows) {
  for (bool color : {false, true}) {
    SCOPED_TRACE(color ? "colour" : "plain");
    RecordingOutput out;
    TextListing listing(color, out);
    std::string expected;
    for (int i = 0; i < kLines; ++i) {
      PutLine(listing, i);
      expected += color ? "║    \x1b[1mPRINT\x1b[0m \"<" : "║    PRINT \"<";
      expected += std::to_string(i) + ">\"\n";
      // Never more than a block and the line that filled it is held.
      ASSERT_LE(expected.size() - out.text.size(), StreamedText::kBlockSize + 64) << i;
    }
    EXPECT_GT(out.writes, 1);
    EXPECT_LE(out.largest, StreamedText::kBlockSize + 64);
    listing.Finish();
    EXPECT_EQ(out.text, expected);
  }
}

TEST(StreamedListingTest, HtmlPageIsWholeAfterTheLastFinish) {
  RecordingOutput out;
  HtmlListing listing(out);
  listing.BeginPage();
  listing.BeginFile("a<b>.bas");
  for (int i = 0; i < kLines; ++i) PutLine(listing, i);
  listing.EndFile();
  listing.Finish();
  const std::size_t after_file = out.text.size();
  listing.EndPage();
  listing.Finish();
  EXPECT_GT(out.writes, 2);
  EXPECT_EQ(out.text.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(out.text.find("<h1>a&lt;b&gt;.bas</h1>\n<pre>"), std::string::npos);
  EXPECT_NE(out.text.find("║    <b>PRINT</b> &quot;&lt;19999&gt;&quot;\n</pre>\n"),
            std::string::npos);
  EXPECT_EQ(out.text.substr(after_file), "</body>\n</html>\n");
}

TEST(StreamedListingTest, AFailedWriteStopsTheOutputAndFinishRaisesIt) {
  RecordingOutput out;
  out.fail_at = 2;
  TextListing listing(false, out);
  // The sink is called inside the run, where a failure must not escape.
  for (int i = 0; i < kLines; ++i) PutLine(listing, i);
  EXPECT_EQ(out.writes, 2) << "nothing is tried after the failure";
  EXPECT_EQ(RaisedBy([&] { listing.Finish(); }), Condition::kDiskFull);
  EXPECT_EQ(out.writes, 2);
}

/// The text listing of some lines made run by run from the screen runs, as
/// the screen draws them: each run shown in the colour the runs before it
/// left, the bold switched on or off in front of a run that shows
/// something, every line ended in the terminal's own colours.
std::string TextMadeRunByRun(const std::vector<std::pair<std::string, std::string>>& lines,
                             bool color) {
  std::string out;
  bool emphasised = false;
  bool bright = false;
  auto put = [&](std::string_view text) {
    if (text.empty()) return;
    if (color && emphasised != bright) out += emphasised ? "\x1b[1m" : "\x1b[0m";
    bright = emphasised;
    for (char c : text) {
      const auto byte = static_cast<uint8_t>(c);
      if (byte == 9) {
        out += '\t';
      } else if (byte != 7) {
        AppendUtf8(Cp437ToUnicode(byte), out);
      }
    }
  };
  for (const auto& [lead, piece] : lines) {
    put(lead);
    ForEachScreenRun(piece, [&](const ScreenRun& run) {
      if (run.colour != RunColour::kKeep) emphasised = run.colour == RunColour::kEmphasis;
      if (run.length > 0) put(std::string_view(piece).substr(run.from, run.length));
    });
    if (color && bright) out += "\x1b[0m";
    bright = false;
    out += '\n';
  }
  return out;
}

TEST(StreamedListingTest, PiecesShowAsTheirScreenRuns) {
  // Pieces of printer codes among text: pairs at the start, at the end and
  // in a row, an ESC alone at the end, an ESC after a pair (shown), codes
  // that change nothing, glyphs and control bytes, short and long stretches.
  std::vector<std::pair<std::string, std::string>> lines = {
      {"", ""},
      {"\xBA    ", "\x1b" "E"},
      {"", "\x1b" "EPRINT\x1b" "F x"},
      {"\xC9\xCD\xCD\xCD>", "\x1b" "E\x1b" "F\x1b" "EIF\x1b" "F"},
      {"", "A\x1b"},
      {"", "\x1b" "E\x1b" "EB"},
      {"", "\x1b" "X\x1b" "F still bright"},
      {"  ", "\x1b\x1b" "E"},
      {"", "tab\there beep\x07 \x01\xB1 plain text longer than eight bytes \x1b" "E"},
  };
  std::mt19937 random(23);
  const char kBytes[] = {'\x1b', 'E', 'F', 'a', ' ', '\xBA', '\t', '\x07', '<', '"'};
  for (int n = 0; n < 2000; ++n) {
    std::string piece(random() % 40, ' ');
    for (char& c : piece) c = kBytes[random() % sizeof kBytes];
    lines.emplace_back(n % 3 == 0 ? "" : "\xBA    ", piece);
  }
  for (bool color : {false, true}) {
    RecordingOutput out;
    TextListing listing(color, out);
    for (const auto& [lead, piece] : lines) listing.PutLine(lead, piece, TextEncoding::kCp437);
    listing.Finish();
    EXPECT_EQ(out.text, TextMadeRunByRun(lines, color)) << (color ? "colour" : "plain");
  }
}

}  // namespace
}  // namespace strata::testing
