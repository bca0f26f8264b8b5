#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace strata {
namespace {

TEST(Cp437Test, GlyphsOfTheScreenBytes) {
  struct GlyphCase {
    uint8_t byte;
    const char* utf8;
  };
  const GlyphCase cases[] = {
      {0, " "},         {1, "\u263A"},    {3, "\u2665"},    {7, "\u2022"},    {13, "\u266A"},
      {24, "\u2191"},   {31, "\u25BC"},   {'A', "A"},       {127, "\u2302"},  {128, "\u00C7"},
      {0xB1, "\u2592"}, {0xBA, "\u2551"}, {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xE1, "\u00DF"},
      {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const GlyphCase& c : cases) {
    EXPECT_EQ(Cp437ToUtf8(c.byte), c.utf8) << "byte " << int(c.byte);
  }
}

TEST(Cp437Test, EveryByteRoundTripsAndGlyphsAreDistinct) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte) {
    char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_TRUE(seen.insert(cp).second) << "byte " << byte;
    EXPECT_EQ(Cp437FromUnicode(cp), byte) << "byte " << byte;
    std::string utf8;
    AppendUtf8(cp, utf8);
    EXPECT_EQ(Cp437ToUtf8(static_cast<uint8_t>(byte)), utf8) << "byte " << byte;
  }
  EXPECT_EQ(Cp437FromUnicode(U' '), 32);
  EXPECT_EQ(Cp437FromUnicode(0), 0);
}

TEST(Cp437Test, CharactersWithoutAGlyph) {
  EXPECT_FALSE(Cp437FromUnicode(0x20AC));     // euro sign
  EXPECT_FALSE(Cp437FromUnicode(0x1F600));    // emoji
  EXPECT_FALSE(Cp437FromUnicode(0x00C0));     // A with grave: not on the PC
  EXPECT_EQ(Cp437FromUnicode(0x03B2), 0xE1);  // beta typed for the PC's sharp s
}

TEST(Cp437Test, Utf8Encoding) {
  std::string out;
  AppendUtf8(0x41, out);
  AppendUtf8(0xE9, out);
  AppendUtf8(0x2554, out);
  AppendUtf8(0x1F600, out);
  EXPECT_EQ(out, "A\xc3\xa9\xe2\x95\x94\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace strata
