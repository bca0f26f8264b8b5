/*
 * Feeds raw terminal bytes to a KeyDecoder and checks which keys come out. Times are plain
 * millisecond numbers handed to Feed and Next, so no test sleeps. The table cases go through
 * Decode with a new decoder each, so no state passes between them. The later tests mix Feed and
 * Next by hand, because there the result depends on when bytes arrive and when keys are asked for.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace strata {
namespace {

// Listed byte by byte, since a literal taken as a C string would end at the leading zero byte.
const Key kUp{'\0', 'H'};
const Key kDown{'\0', 'P'};
const Key kLeft{'\0', 'K'};
const Key kRight{'\0', 'M'};
const Key kHome{'\0', 'G'};
const Key kEnd{'\0', 'O'};
const Key kPageUp{'\0', 'I'};
const Key kPageDown{'\0', 'Q'};
const Key kEsc{"\x1b"};
// CR and LF both come out as this key.
const Key kEnter{"\r"};
const Key kBackspace{"\b"};

/// Feeds all bytes at time 0 and takes every key the decoder gives at
/// time ask_ms.
std::vector<Key> Decode(const std::string& bytes, int64_t ask_ms = 1000) {
  // The default ask time of 1000 is far past the 50 ms wait, so a trailing Esc comes out as a key
  // and an unfinished sequence is dropped.
  KeyDecoder decoder;
  for (char c : bytes) decoder.Feed(static_cast<uint8_t>(c), 0);
  std::vector<Key> keys;
  while (std::optional<Key> key = decoder.Next(ask_ms)) keys.push_back(*key);
  return keys;
}

// The name also becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class KeyDecoderTableTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoderTableTest, DecodesTheBytes) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
}

// A hex escape swallows any hex digits behind it, so the plain keys right after one are letters
// such as q or z.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyDecoderTableTest,
    ::testing::Values(
        DecodeCase{"plain", "ab 1", {"a", "b", " ", "1"}},
        DecodeCase{"csi_arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {kUp, kDown, kLeft, kRight}},
        DecodeCase{"ss3_arrows", "\x1bOA\x1bOB\x1bOD\x1bOC", {kUp, kDown, kLeft, kRight}},
        DecodeCase{"modified_arrows", "\x1b[1;5A\x1b[1;2B", {kUp, kDown}},
        DecodeCase{"other_csi_dropped", "\x1b[3~x\x1b[15;2~\x1b[2~\x1b[Ey", {"x", "y"}},
        DecodeCase{"home_and_end", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
                   {kHome, kEnd, kHome, kEnd, kHome, kEnd, kHome, kEnd}},
        DecodeCase{"modified_home_end", "\x1b[1;5H\x1b[1;2F", {kHome, kEnd}},
        DecodeCase{"page_up_and_down", "\x1b[5~\x1b[6~\x1b[5;5~", {kPageUp, kPageDown, kPageUp}},
        DecodeCase{"function_keys_dropped", "\x1bOPa\x1b[[Ab", {"a", "b"}},
        DecodeCase{"osc_dropped", "\x1b]11;rgb:0/0/0\x07q\x1bPxyz\x1b\\r", {"q", "r"}},
        DecodeCase{"alt_letter_dropped", "\x1bxz", {"z"}},
        DecodeCase{"csi_broken_by_control", "\x1b[1\rz", {kEnter, "z"}},
        DecodeCase{"double_escape", "\x1b\x1b", {kEsc, kEsc}},
        DecodeCase{"escape_then_enter", "\x1b\r", {kEsc, kEnter}},
        DecodeCase{"cr_and_lf", "\r|\n", {kEnter, "|", kEnter}},
        DecodeCase{"cr_lf_is_one_enter", "\r\n", {kEnter}},
        DecodeCase{"lf_cr_is_two", "\n\r", {kEnter, kEnter}},
        DecodeCase{"backspace", "\x7f\b", {kBackspace, kBackspace}},
        DecodeCase{"ctrl_c_is_a_key", "\x03", {"\x03"}},
        DecodeCase{"utf8_to_cp437", "\xc3\xa9\xe2\x95\x94\xe2\x96\x92", {"\x82", "\xc9", "\xb1"}},
        DecodeCase{"utf8_symbol_glyph", "\xe2\x98\xba", {"\x01"}},
        DecodeCase{"utf8_without_glyph_dropped", "\xe2\x82\xacz\xf0\x9f\x98\x80", {"z"}},
        DecodeCase{"utf8_broken", "\xc3z\x80\xffy", {"z", "y"}},
        DecodeCase{"utf8_overlong_dropped", "\xc0\xaf\xe0\x80\xafz", {"z"}},
        DecodeCase{"stale_incomplete_dropped", "a\x1b[1;", {"a"}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(KeyDecoderTest, LoneEscapeWaitsFiftyMilliseconds) {
  KeyDecoder decoder;
  decoder.Feed(27, 1000);
  EXPECT_FALSE(decoder.Next(1000));
  // 49 ms after the byte; the wait ends at exactly 50.
  EXPECT_FALSE(decoder.Next(1049));
  EXPECT_EQ(decoder.Next(1050), kEsc);
  EXPECT_FALSE(decoder.Next(1100));
}

TEST(KeyDecoderTest, ArrowArrivingInPiecesIsOneKey) {
  KeyDecoder decoder;
  decoder.Feed(27, 0);
  EXPECT_FALSE(decoder.Next(10));
  decoder.Feed('[', 20);
  // It is also 60 ms after the Esc, so a wait counted from the first byte would have run out.
  EXPECT_FALSE(decoder.Next(60));  // 40 ms after the last byte: still waiting
  decoder.Feed('B', 65);
  EXPECT_EQ(decoder.Next(65), kDown);
  EXPECT_FALSE(decoder.Next(500));
}

TEST(KeyDecoderTest, KeysBehindAnUnfinishedSequenceWaitForIt) {
  KeyDecoder decoder;
  decoder.Feed('a', 0);
  decoder.Feed(0xE2, 0);  // the first byte of a three-byte character
  EXPECT_EQ(decoder.Next(1), "a");
  EXPECT_FALSE(decoder.Next(2));
  decoder.Feed(0x95, 3);
  decoder.Feed(0x90, 3);
  decoder.Feed('b', 3);
  // E2 95 90 is U+2550, the double horizontal line, byte CD in code page 437.
  EXPECT_EQ(decoder.Next(3), "\xcd");
  EXPECT_EQ(decoder.Next(3), "b");
}

TEST(KeyDecoderTest, LfLongAfterCrIsASecondEnter) {
  KeyDecoder decoder;
  decoder.Feed('\r', 0);
  EXPECT_EQ(decoder.Next(0), kEnter);
  decoder.Feed('\n', 2);  // the LF of the same key, read a moment later
  EXPECT_FALSE(decoder.Next(2));
  decoder.Feed('\r', 100);
  decoder.Feed('\n', 300);  // Ctrl-J typed on its own
  // Both bytes were fed before this call, so the 200 ms between them must come from their Feed
  // times.
  EXPECT_EQ(decoder.Next(300), kEnter);
  EXPECT_EQ(decoder.Next(300), kEnter);
}

}  // namespace
}  // namespace strata
