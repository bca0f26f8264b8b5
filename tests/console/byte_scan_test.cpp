#include "console/byte_scan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace strata {
namespace {

// Both tiers are built here, whichever one the program uses, and each is
// held against the set's own definition (ByteSet::Contains).
struct WordTier {
  template <ByteSet kSet>
  static unsigned Block(const char* at) { return byte_scan::words::Block<kSet>(at); }
  template <ByteSet kSet>
  static unsigned At(std::string_view s, std::size_t at) { return byte_scan::words::At<kSet>(s, at); }
  template <ByteSet kSet, bool kIn>
  static std::size_t Find(std::string_view s, std::size_t from) {
    return byte_scan::words::Find<kSet, kIn>(s, from);
  }
};

#if defined(STRATA_SCAN_SSE2)
struct Sse2Tier {
  template <ByteSet kSet>
  static unsigned Block(const char* at) { return byte_scan::sse2::Block<kSet>(at); }
  template <ByteSet kSet>
  static unsigned At(std::string_view s, std::size_t at) { return byte_scan::sse2::At<kSet>(s, at); }
  template <ByteSet kSet, bool kIn>
  static std::size_t Find(std::string_view s, std::size_t from) {
    return byte_scan::sse2::Find<kSet, kIn>(s, from);
  }
};
using Tiers = ::testing::Types<WordTier, Sse2Tier>;
#else
using Tiers = ::testing::Types<WordTier>;
#endif

constexpr ByteSet kMarks = ByteSet::Of("\"':");
constexpr ByteSet kLineBytes = ByteSet::Of(std::string_view("\0\n\r\x1a", 4));
constexpr ByteSet kControls = ByteSet::Below(32);
constexpr ByteSet kHigh = ByteSet::High();
constexpr ByteSet kLetters = ByteSet::Letters();
constexpr ByteSet kStops = ByteSet::Of(":\"'") | ByteSet::EitherCase("teg");
constexpr ByteSet kBlanks = ByteSet::Of(" \t");
// All but printable ASCII, and that with the bytes HTML escapes: the
// listing's bytes that do not stand for themselves.
constexpr ByteSet kUnprintable = ByteSet::Below(32) | ByteSet::High() | ByteSet::Of("\x7f");
constexpr ByteSet kMarkup = kUnprintable | ByteSet::Of("&<>\"");
constexpr ByteSet kAllBytes = ByteSet::Below(128) | ByteSet::High();
// Bytes that pair off by one bit (the high one and nought among them), and
// one left alone.
constexpr ByteSet kPairs = ByteSet::Of(std::string_view("\x01\x03\x02\x06\x80\0\x41", 7));

// A text of exactly `size` bytes on the heap, so that a read past either
// end is seen by the address sanitizer.
class ExactText {
 public:
  explicit ExactText(const std::string& bytes)
      : size_(bytes.size()), data_(new char[bytes.size() == 0 ? 1 : bytes.size()]) {
    bytes.copy(data_.get(), bytes.size());
  }
  std::string_view view() const { return {data_.get(), size_}; }
  char& operator[](std::size_t at) { return data_[at]; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> data_;
};

template <ByteSet kSet>
std::size_t FirstByDefinition(std::string_view s, std::size_t from, bool in) {
  while (from < s.size() && kSet.Contains(static_cast<unsigned char>(s[from])) != in) ++from;
  return from;
}

template <ByteSet kSet>
unsigned BitsByDefinition(std::string_view s, std::size_t at) {
  unsigned bits = 0;
  for (std::size_t i = 0; i < 16 && at + i < s.size(); ++i) {
    if (kSet.Contains(static_cast<unsigned char>(s[at + i]))) bits |= 1U << i;
  }
  return bits;
}

// Every look the tier offers, from every offset of the text, against the
// definition.
template <class Tier, ByteSet kSet>
void ExpectAgrees(const std::string& bytes, const std::string& what) {
  const ExactText text(bytes);
  const std::string_view s = text.view();
  for (std::size_t from = 0; from <= s.size(); ++from) {
    ASSERT_EQ((Tier::template Find<kSet, true>(s, from)), FirstByDefinition<kSet>(s, from, true))
        << what << " from " << from;
    ASSERT_EQ((Tier::template Find<kSet, false>(s, from)), FirstByDefinition<kSet>(s, from, false))
        << what << " from " << from << " (outside)";
    ASSERT_EQ(Tier::template At<kSet>(s, from), BitsByDefinition<kSet>(s, from))
        << what << " at " << from;
    if (from + 16 <= s.size()) {
      ASSERT_EQ(Tier::template Block<kSet>(s.data() + from), BitsByDefinition<kSet>(s, from))
          << what << " block at " << from;
    }
  }
}

// Filler bytes around the byte looked for: plain ones and those whose
// neighbours a carry inside a word would disturb (0, 127, 128, 255).
const std::vector<char> kFillers = {'x', ' ', '\0', '\x7f', '\x80', '\xff', '\x1f', 'g'};

// Each byte value at every place of texts of 1 to 33 bytes (a 16- and a
// 32-byte block, one short of them and one past them, the last place
// among them), the rest of the text one filler byte.
template <class Tier, ByteSet kSet>
void ExpectEveryByteAtEveryPlace() {
  for (const std::size_t size : {1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33}) {
    for (const char filler : kFillers) {
      ExpectAgrees<Tier, kSet>(std::string(size, filler),
                               "filler " + std::to_string(static_cast<unsigned char>(filler)) +
                                   " alone, size " + std::to_string(size));
      ExactText text(std::string(size, filler));
      const std::string_view s = text.view();
      for (std::size_t place = 0; place < size; ++place) {
        for (int byte = 0; byte < 256; ++byte) {
          text[place] = static_cast<char>(byte);
          ASSERT_EQ((Tier::template Find<kSet, true>(s, 0)), FirstByDefinition<kSet>(s, 0, true))
              << "byte " << byte << " at " << place << " of " << size << ", filler "
              << static_cast<int>(static_cast<unsigned char>(filler));
          ASSERT_EQ((Tier::template Find<kSet, false>(s, 0)),
                    FirstByDefinition<kSet>(s, 0, false))
              << "outside: byte " << byte << " at " << place << " of " << size;
          ASSERT_EQ(Tier::template At<kSet>(s, 0), BitsByDefinition<kSet>(s, 0))
              << "bits: byte " << byte << " at " << place << " of " << size;
        }
        text[place] = filler;
      }
    }
  }
}

template <class Tier>
class ByteScanTier : public ::testing::Test {};
TYPED_TEST_SUITE(ByteScanTier, Tiers);

TYPED_TEST(ByteScanTier, EveryByteAtEveryPlaceAgreesWithTheSet) {
  ExpectEveryByteAtEveryPlace<TypeParam, kMarks>();
  ExpectEveryByteAtEveryPlace<TypeParam, kLineBytes>();
  ExpectEveryByteAtEveryPlace<TypeParam, kControls>();
  ExpectEveryByteAtEveryPlace<TypeParam, kHigh>();
  ExpectEveryByteAtEveryPlace<TypeParam, kLetters>();
  ExpectEveryByteAtEveryPlace<TypeParam, kStops>();
  ExpectEveryByteAtEveryPlace<TypeParam, kBlanks>();
  ExpectEveryByteAtEveryPlace<TypeParam, kUnprintable>();
  ExpectEveryByteAtEveryPlace<TypeParam, kMarkup>();
  ExpectEveryByteAtEveryPlace<TypeParam, kAllBytes>();
  ExpectEveryByteAtEveryPlace<TypeParam, kPairs>();
}

TYPED_TEST(ByteScanTier, TextsOfManyMarksAgreeFromEveryOffset) {
  // Lines as the program meets them, set bytes close together, at the
  // ends and in the high half, as one block and as several.
  const std::string texts[] = {
      "",
      "PRINT \"A:B\": X = 1 ' rem: \"",
      "IF A THEN B ELSE GOTO 10: REM done",
      "\xC9\xCD\xCD\xBB tEn Then else:gOtO\"'\x80\xFF",
      std::string("\0\r\n\x1a\t\x1b\0", 7) + std::string(40, 'a') + "\r\n",
      std::string(31, ' ') + "\t" + std::string(17, ' ') + "x",
      std::string(16, ':') + std::string(16, '"') + "'",
  };
  for (const std::string& text : texts) {
    ExpectAgrees<TypeParam, kMarks>(text, "marks in [" + text + "]");
    ExpectAgrees<TypeParam, kLineBytes>(text, "line bytes in [" + text + "]");
    ExpectAgrees<TypeParam, kControls>(text, "controls in [" + text + "]");
    ExpectAgrees<TypeParam, kHigh>(text, "high bytes in [" + text + "]");
    ExpectAgrees<TypeParam, kLetters>(text, "letters in [" + text + "]");
    ExpectAgrees<TypeParam, kStops>(text, "stops in [" + text + "]");
    ExpectAgrees<TypeParam, kBlanks>(text, "blanks in [" + text + "]");
    ExpectAgrees<TypeParam, kUnprintable>(text, "unprintable in [" + text + "]");
    ExpectAgrees<TypeParam, kMarkup>(text, "markup in [" + text + "]");
    ExpectAgrees<TypeParam, kPairs>(text, "pairs in [" + text + "]");
  }
}

// The definitions themselves, spelt out.
TEST(ByteSet, HoldsTheBytesItIsMadeOf) {
  struct Case {
    ByteSet set;
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {kMarks, "\"':", "a;`\x01\xA2"},
      {kLineBytes, std::string_view("\0\n\r\x1a", 4), "\t\x1b\x0b\x0c\x1b "},
      {kControls, std::string_view("\0\t\x1f", 3), " \x7f\x80\xff"},
      {kHigh, "\x80\xC9\xFF", "\x7f\0 "},
      {kLetters, "AZaz", "@[`{\xC1\xE1" "09"},
      {kStops, ":\"'TEGteg", "FHfhSUsu\xD4\xE5\xF4"},
      {kBlanks, " \t", "\n\r\xA0"},
  };
  for (const Case& c : cases) {
    for (const char byte : c.in) EXPECT_TRUE(c.set.Contains(static_cast<unsigned char>(byte))) << int(byte);
    for (const char byte : c.out) EXPECT_FALSE(c.set.Contains(static_cast<unsigned char>(byte))) << int(byte);
  }
}

TEST(PlainPrefix, StopsAtTheFirstByteBelow32WhereverItStands) {
  // Bytes from 32 up, those above 127 (box characters) among them, and a
  // control byte at every place of two eight-byte words and the rest.
  const std::string plain = "AB \xC9\xCD\xBB~\x7F" "0123\xFF\x80 z" "xyz";
  EXPECT_EQ(PlainPrefix(plain), plain.size());
  EXPECT_EQ(PlainPrefix(""), 0u);
  for (char control : {'\0', '\t', '\r', '\x1b', '\x1f'}) {
    for (std::size_t at = 0; at < plain.size(); ++at) {
      std::string text = plain;
      text[at] = control;
      EXPECT_EQ(PlainPrefix(text), at) << int(control) << " at " << at;
    }
  }
}

TEST(AsciiPrefix, StopsAtTheFirstByteFrom128) {
  EXPECT_EQ(AsciiPrefix("PRINT \"x\"\x7f"), 10u);
  EXPECT_EQ(AsciiPrefix("ab\xC9\xCD"), 2u);
  EXPECT_EQ(AsciiPrefix(std::string(20, 'a') + "\x80"), 20u);
}

}  // namespace
}  // namespace strata
