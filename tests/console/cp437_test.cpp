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

TEST(Cp437Test, Utf8TextBecomesScreenBytes) {
  struct TextCase {
    const char* what;
    std::string utf8;
    std::string bytes;
  };
  const TextCase cases[] = {
      {"ASCII stays", "PRINT 1", "PRINT 1"},
      {"box characters", "\u2554\u2550\u2550>\u2551 \u255A\u2560", "\xC9\xCD\xCD>\xBA \xC8\xCC"},
      {"accents and shades", "\u00E9\u2592", "\x82\xB1"},
      {"no glyph on the PC", "\u20AC\U0001F600.", "??."},
      {"cut short at the end", "A\xE2\x95", "A?"},
      {"cut short by a new character", "\xE2\x95\x41", "?A"},
      {"stray continuation bytes", "\x80\xBF", "??"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"overlong in three bytes", "\xE0\x80\xAF", "?"},
      {"surrogate", "\xED\xA0\x80", "?"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "?"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Utf8ToCp437(c.utf8), c.bytes) << c.what;
  }
  EXPECT_EQ(Utf8ToCp437("\u20AC", ' '), " ");
}

TEST(Cp437Test, TheFrontOfSomeBytesAsUtf8) {
  using Kind = Utf8Front::Kind;
  struct FrontCase {
    std::string bytes;
    Kind kind;
    std::size_t length;
    char32_t code_point;
  };
  const FrontCase cases[] = {
      {"A", Kind::kCharacter, 1, U'A'},
      {"\xC3\xA9x", Kind::kCharacter, 2, 0xE9},
      {"\xE2\x95\x94", Kind::kCharacter, 3, 0x2554},
      {"\xF0\x9F\x98\x80", Kind::kCharacter, 4, 0x1F600},
      {"\xE2\x95", Kind::kIncomplete, 2, 0},
      {"\xF0", Kind::kIncomplete, 1, 0},
      {"\xE2\x41", Kind::kInvalid, 1, 0},
      {"\xE2\x95\x41", Kind::kInvalid, 2, 0},
      {"\xC1\xBF", Kind::kInvalid, 1, 0},
      {"\xE0\x9F\xBF", Kind::kInvalid, 3, 0},
  };
  for (const FrontCase& c : cases) {
    const Utf8Front front = DecodeUtf8Front(c.bytes);
    EXPECT_EQ(front.kind, c.kind) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(front.length, c.length) << ::testing::PrintToString(c.bytes);
    if (c.kind == Kind::kCharacter) {
      EXPECT_EQ(static_cast<uint32_t>(front.code_point), static_cast<uint32_t>(c.code_point))
          << ::testing::PrintToString(c.bytes);
    }
  }
}

TEST(Cp437Test, AUtf8SourceForThePrinterAndForAListing) {
  struct TextCase {
    const char* what;
    std::string text;
    std::string printed;  // the code page 437 form
    std::string shown;    // as a listing shows it, UTF-8
  };
  const TextCase cases[] = {
      {"ASCII and printer codes stay", "\x1b" "EPRINT\x1b" "F 1", "\x1b" "EPRINT\x1b" "F 1",
       "\u2190EPRINT\u2190F 1"},
      {"letters the PC has", "Gr\u00FC\u00DFe caf\u00E9", "Gr\x81\xE1" "e caf\x82",
       "Gr\u00FC\u00DFe caf\u00E9"},
      {"a character the PC lacks", "\u20AC5", "?5", "\u20AC5"},
      // The PC draws these in its control bytes: printed, they would be codes.
      {"a glyph of a control byte", "\u2190\u263A\u266A", "???", "\u2190\u263A\u266A"},
      {"the tab kept, the beep dropped", "A\tB\aC", "A\tB\aC", "A\tBC"},
      // Bytes that make no character are the code page's own (a frame).
      {"a frame beside the text", "\xBA Gr\u00FC\u00DFe \xBA", "\xBA Gr\x81\xE1" "e \xBA",
       "\u2551 Gr\u00FC\u00DFe \u2551"},
      {"cut short at the end", "A\xC3", "A\xC3", "A\u251C"},
  };
  for (const TextCase& c : cases) {
    std::string printed = "<";
    AppendCp437Form(c.text, printed);
    EXPECT_EQ(printed, "<" + c.printed) << c.what;
    std::string shown = "<";
    AppendUtf8Shown(c.text, shown);
    EXPECT_EQ(shown, "<" + c.shown) << c.what;
  }
}

}  // namespace
}  // namespace strata
