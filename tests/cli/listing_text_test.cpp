// The text and HTML listings are written to their output a block at a time
// while the run goes on, and a failing output is told at the end.

#include "cli/listing_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/condition.h"
#include "console/ports.h"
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
  sink.Put("\xBA    ", false, TextEncoding::kCp437);
  sink.Put("PRINT", true, TextEncoding::kCp437);
  sink.Put(" \"<" + std::to_string(i) + ">\"", false, TextEncoding::kCp437);
  sink.EndLine();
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

}  // namespace
}  // namespace strata::testing
