#include "console/cp437.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>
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
    // The cast makes the message show a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(Cp437ToUtf8(c.byte), c.utf8) << "byte " << int(c.byte);
  }
}

TEST(Cp437Test, EveryByteRoundTripsAndGlyphsAreDistinct) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shows as a space, just as 32 does, and would break the
  // distinctness check. The counter is an int since a uint8_t would wrap before reaching 256.
  for (int byte = 1; byte < 256; ++byte) {
    char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_TRUE(seen.insert(cp).second) << "byte " << byte;
    EXPECT_EQ(Cp437FromUnicode(cp), byte) << "byte " << byte;
    std::string utf8;
    AppendUtf8(cp, utf8);
    EXPECT_EQ(Cp437ToUtf8(static_cast<uint8_t>(byte)), utf8) << "byte " << byte;
  }
  // Two bytes show a space, so the inverse has to choose: U+0020 goes to 32, and U+0000 goes back
  // to 0.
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
  // One string gathers encodings of one, two, three and four bytes, which shows that AppendUtf8
  // adds to what is there. For 0xE9 the bits split into 00011 and 101001, giving C3 A9.
  EXPECT_EQ(out, "A\xc3\xa9\xe2\x95\x94\xf0\x9f\x98\x80");
}

TEST(Cp437Test, Utf8TextBecomesScreenBytes) {
  struct TextCase {
    const char* what;
    std::string utf8;
    std::string bytes;
  };
  // Each rejected run gives one '?', and its length decides how many appear. C0 can start no
  // character, so it and the stray AF give two; E0 80 AF has the shape of a three-byte character
  // and is rejected as a whole, giving one.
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
    // The 0 in the other rows is only a filler and is not compared.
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

// A byte as a listing shows it, made one byte at a time from its code
// point: the tab kept, the beep dropped, every other byte its glyph.
std::string ShownByte(uint8_t byte) {
  if (byte == 7) return "";
  if (byte == 9) return "\t";
  std::string utf8;
  AppendUtf8(Cp437ToUnicode(byte), utf8);
  return utf8;
}

std::string ShownByteByByte(std::string_view bytes) {
  std::string out;
  for (char c : bytes) out += ShownByte(static_cast<uint8_t>(c));
  return out;
}

// Texts that take each way through the table: every byte, plain ASCII
// stretches of every length around a word of eight, glyphs among ASCII at
// every offset, and random mixes.
std::vector<std::string> RunsOfBytes() {
  std::vector<std::string> runs;
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  runs.push_back(all);
  runs.emplace_back(all.rbegin(), all.rend());
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string plain;
    for (std::size_t i = 0; i < length; ++i) plain.push_back(static_cast<char>(32 + (i * 7) % 95));
    runs.push_back(plain);
    for (std::size_t at = 0; at < length; ++at) {
      for (char odd : {'\x00', '\x07', '\t', '\x1f', '\x7f', '\x80', '\xBA', '\xFF'}) {
        std::string mixed = plain;
        mixed[at] = odd;
        runs.push_back(mixed);
      }
    }
  }
  std::mt19937 random(437);
  for (int n = 0; n < 500; ++n) {
    std::string text(random() % 100, ' ');
    // Mostly ASCII, as a listing is, with glyphs and control bytes among it.
    for (char& c : text) {
      c = static_cast<char>(random() % 4 == 0 ? random() % 256 : 32 + random() % 95);
    }
    runs.push_back(text);
  }
  return runs;
}

TEST(Cp437Test, EveryByteAloneIsShownAsByteByByte) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    std::string shown = "<";
    AppendCp437Shown(text, shown);
    EXPECT_EQ(shown, std::string("<").append(ShownByte(static_cast<uint8_t>(byte))))
        << "byte " << byte;
    EXPECT_EQ(kCp437Shown.Of(static_cast<uint8_t>(byte)), ShownByte(static_cast<uint8_t>(byte)))
        << "byte " << byte;
  }
}

TEST(Cp437Test, RunsOfBytesAreShownAsByteByByte) {
  for (const std::string& run : RunsOfBytes()) {
    std::string shown = "<";
    AppendCp437Shown(run, shown);
    ASSERT_EQ(shown, std::string("<").append(ShownByteByByte(run)))
        << ::testing::PrintToString(run);
    // Written into room of the size asked for, the text ends where it says.
    std::string room(kCp437Shown.Room(run.size()), '#');
    char* end = kCp437Shown.Write(run, room.data());
    ASSERT_LE(end - room.data(), static_cast<std::ptrdiff_t>(room.size()));
    EXPECT_EQ(std::string(room.data(), end), ShownByteByByte(run));
  }
}

TEST(Cp437Test, FormsChosenForSomeBytes) {
  // Printable ASCII replaced: a few bytes, as markup escapes them, and more
  // than a few, which no stretch of ASCII may pass over.
  struct FormsCase {
    const char* what;
    Cp437Forms forms;
  };
  const FormsCase cases[] = {
      {"markup", kCp437Shown.With('&', "&amp;").With('<', "&lt;").With('"', "&quot;")},
      {"many bytes", kCp437Shown.With('a', "A").With('b', "").With('c', "ccc").With('d', "1234567")
                         .With('e', "[e]").With(' ', "_")},
      {"ASCII kept, others changed", kCp437Shown.With(0xBA, "|").With('x', "x")},
  };
  for (const FormsCase& c : cases) {
    for (const std::string& run : RunsOfBytes()) {
      std::string expected = "<";
      for (char byte : run) expected += c.forms.Of(static_cast<uint8_t>(byte));
      std::string out = "<";
      c.forms.Append(run, out);
      ASSERT_EQ(out, expected) << c.what << ": " << ::testing::PrintToString(run);
    }
  }
  EXPECT_EQ(kCp437Shown.With('&', "&amp;").Of('&'), "&amp;");
  EXPECT_EQ(kCp437Shown.With('x', "far too long").Of('x'), "far too");
}

TEST(Cp437Test, AUtf8SourceShownThroughChosenForms) {
  const Cp437Forms forms = kCp437Shown.With('<', "&lt;").With(0xBA, "|");
  std::string out;
  // ASCII and the bytes of no character take the forms; characters stay.
  AppendUtf8Shown("a<b \xBA Gr\u00FC\u00DFe\u2551 <\xC3", forms, out);
  EXPECT_EQ(out, "a&lt;b | Gr\u00FC\u00DFe\u2551 &lt;\u251C");
}

}  // namespace
}  // namespace strata
