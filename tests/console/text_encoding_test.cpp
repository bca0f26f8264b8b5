/*
 * Checks that a scan fed text in pieces and then finished tells UTF-8 from code page 437, that a
 * named choice overrides its verdict, and that file names are shown in code page bytes.
 */
#include "console/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace strata {
namespace {

TEST(TextEncodingTest, AutoIsUtf8OnlyForValidUtf8WithAByteAbove127) {
  struct ScanCase {
    const char* what;
    std::string text;
    bool valid;
    bool high;
  };
  const ScanCase cases[] = {
      {"empty", "", true, false},
      {"ASCII", "PRINT \"HI\"\r\n", true, false},
      {"UTF-8 letters", "' Gr\u00FC\u00DFe\r\n", true, true},
      {"four bytes", "\U0001F600", true, true},
      {"code page 437 letters", "' Gr\x81\xE1" "e\r\n", false, true},
      {"code page 437 frame", "'\xC9\xCD\xCD\xBB", false, true},
      {"cut short at the end", "A\xE2\x95", false, true},
      {"overlong", "\xC0\xAF", false, true},
      {"surrogate", "\xED\xA0\x80", false, true},
  };
  for (const ScanCase& c : cases) {
    // Given whole, and in two pieces split at every place: a character
    // split between the pieces is still one character.
    for (std::size_t split = 0; split <= c.text.size(); ++split) {
      SCOPED_TRACE(std::string(c.what) + ", split at " + std::to_string(split));
      Utf8Scan scan;
      // At the first and last split one piece is empty, which must not change the verdict.
      scan.Add(std::string_view(c.text).substr(0, split));
      scan.Add(std::string_view(c.text).substr(split));
      // A text cut short, such as A E2 95, is only known to be bad once no more bytes can come.
      scan.Finish();
      EXPECT_EQ(scan.valid(), c.valid);
      if (c.valid) {
        EXPECT_EQ(scan.has_high_byte(), c.high);
      }
      const TextEncoding decided = DecideEncoding(EncodingChoice::kAuto, scan);
      // Plain ASCII is valid UTF-8 too, but with no high byte auto does not choose UTF-8 for it.
      EXPECT_EQ(decided == TextEncoding::kUtf8, c.valid && c.high);
      EXPECT_EQ(DecideEncoding(EncodingChoice::kCp437, scan), TextEncoding::kCp437);
      EXPECT_EQ(DecideEncoding(EncodingChoice::kUtf8, scan), TextEncoding::kUtf8);
    }
  }
  // A character split over three pieces.
  Utf8Scan scan;
  // The middle piece is a lone continuation byte, so the scan must carry its state across several
  // calls; "B" stands apart because \x80B would be read as one escape.
  for (std::string_view piece : {"A\xF0\x9F", "\x98", "\x80" "B"}) scan.Add(piece);
  scan.Finish();
  EXPECT_TRUE(scan.valid());
}

TEST(TextEncodingTest, AUtf8FileNameIsShownInTheCodePage) {
  EXPECT_EQ(ShownFileName("CAF\u00C9.BAS"), "CAF\x90.BAS");
  EXPECT_EQ(ShownFileName("caf\u00E9.new"), "caf\x82.new");
  // Code page 437 has no euro sign, so one question mark replaces its three bytes.
  EXPECT_EQ(ShownFileName("\u20AC.BAS"), "?.BAS");
  EXPECT_EQ(ShownFileName("COUNT.BAS"), "COUNT.BAS");
  // A name that is not UTF-8 is the code page's already.
  EXPECT_EQ(ShownFileName("CAF\x90.BAS"), "CAF\x90.BAS");
}

TEST(TextEncodingTest, TheWordsOfTheOption) {
  EXPECT_EQ(EncodingChoiceNamed("auto"), EncodingChoice::kAuto);
  EXPECT_EQ(EncodingChoiceNamed("cp437"), EncodingChoice::kCp437);
  EXPECT_EQ(EncodingChoiceNamed("utf-8"), EncodingChoice::kUtf8);
  EXPECT_EQ(EncodingChoiceNamed("UTF8"), std::nullopt);
}

}  // namespace
}  // namespace strata
