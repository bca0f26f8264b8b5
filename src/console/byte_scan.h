#pragma once
// The one fast look at the bytes of a text: where the first byte of a set
// stands, where the first byte outside it stands, and which of sixteen
// bytes are in it. The splitter, the single-line IF, the same-program
// check, the file table, the printer channel and the screen ask it; the
// set is a constant, so each look compiles to a few comparisons.
//
// Two tiers answer alike: sixteen bytes a step with SSE2 where the
// processor has it, eight bytes a step in a 64-bit word (a byte at a time
// on a big-endian machine) elsewhere. Defining STRATA_SCALAR_SCAN (the
// CMake option of that name) takes the word tier everywhere, so that it
// is built and tested on this machine too.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#if defined(__SSE2__) && !defined(STRATA_SCALAR_SCAN)
#define STRATA_SCAN_SSE2 1
#include <emmintrin.h>
#endif

namespace strata {

/// A set of bytes made of up to eight bytes as written, up to four letters
/// in either case, the bytes below a bound, the bytes from 128 up and the
/// letters A to Z in either case. Used as a template argument.
struct ByteSet {
  std::array<char, 8> bytes{};
  std::size_t byte_count = 0;
  /// Small letters, each taken in both cases.
  std::array<char, 4> either_case{};
  std::size_t either_case_count = 0;
  /// The bytes below it are in the set (0: none is, 1 to 128).
  unsigned below = 0;
  bool high = false;
  bool letters = false;

  /// The bytes of the text as written.
  static constexpr ByteSet Of(std::string_view text) {
    ByteSet set;
    for (const char c : text) set.bytes[set.byte_count++] = c;
    return set;
  }
  /// The letters of the text (small ones) in either case.
  static constexpr ByteSet EitherCase(std::string_view small_letters) {
    ByteSet set;
    for (const char c : small_letters) set.either_case[set.either_case_count++] = c;
    return set;
  }
  static constexpr ByteSet Below(unsigned bound) {
    ByteSet set;
    set.below = bound;
    return set;
  }
  static constexpr ByteSet High() {
    ByteSet set;
    set.high = true;
    return set;
  }
  static constexpr ByteSet Letters() {
    ByteSet set;
    set.letters = true;
    return set;
  }

  /// The bytes of either set.
  constexpr ByteSet operator|(const ByteSet& other) const {
    ByteSet set = *this;
    for (std::size_t i = 0; i < other.byte_count; ++i) set.bytes[set.byte_count++] = other.bytes[i];
    for (std::size_t i = 0; i < other.either_case_count; ++i) {
      set.either_case[set.either_case_count++] = other.either_case[i];
    }
    set.below = below > other.below ? below : other.below;
    set.high = high || other.high;
    set.letters = letters || other.letters;
    return set;
  }

  constexpr bool Contains(unsigned char c) const {
    for (std::size_t i = 0; i < byte_count; ++i) {
      if (c == static_cast<unsigned char>(bytes[i])) return true;
    }
    const unsigned small = c | 0x20U;
    for (std::size_t i = 0; i < either_case_count; ++i) {
      if (small == static_cast<unsigned char>(either_case[i])) return true;
    }
    return c < below || (high && c >= 128) || (letters && small >= 'a' && small <= 'z');
  }
};

namespace byte_scan {

/// The set as a table of the 256 bytes.
template <ByteSet kSet>
inline constexpr std::array<bool, 256> kTable = [] {
  std::array<bool, 256> table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = kSet.Contains(static_cast<unsigned char>(c));
  return table;
}();

template <ByteSet kSet>
bool In(char c) {
  return kTable<kSet>[static_cast<unsigned char>(c)];
}

/// The bits of the bytes from `at` on that are in the set (kIn) or outside
/// it, looked at one by one: bit i for the byte at + i, `count` bytes.
template <ByteSet kSet, bool kIn = true>
unsigned BitsOneByOne(const char* at, std::size_t count) {
  unsigned found = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (In<kSet>(at[i]) == kIn) found |= 1U << i;
  }
  return found;
}

/// The word tier: eight bytes in a 64-bit word.
namespace words {

inline constexpr uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr uint64_t kTops = kOnes * 0x80;
inline constexpr bool kLittle = std::endian::native == std::endian::little;

/// The top bit of each byte of the word that is `byte`. Exact: no carry
/// runs from one byte into the next.
inline uint64_t Equal(uint64_t word, unsigned char byte) {
  const uint64_t x = word ^ (kOnes * byte);
  return ~(((x & ~kTops) + ~kTops) | x) & kTops;
}

/// The top bit of each byte of the word that is in the set.
template <ByteSet kSet>
uint64_t Matches(uint64_t word) {
  uint64_t found = 0;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((found |= Equal(word, static_cast<unsigned char>(kSet.bytes[I]))), ...);
  }(std::make_index_sequence<kSet.byte_count>());
  const uint64_t small = word | kOnes * 0x20;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((found |= Equal(small, static_cast<unsigned char>(kSet.either_case[I]))), ...);
  }(std::make_index_sequence<kSet.either_case_count>());
  if constexpr (kSet.below != 0) {
    found |= ~(((word & ~kTops) + kOnes * (0x80 - kSet.below)) | word) & kTops;
  }
  if constexpr (kSet.high) found |= word & kTops;
  if constexpr (kSet.letters) {
    // Made small, a letter is a to z: at least 'a' and below the byte after 'z'.
    const uint64_t low = small & ~kTops;
    found |= (low + kOnes * (0x80 - 'a')) & ~(low + kOnes * (0x80 - 'z' - 1)) & ~small & kTops;
  }
  return found;
}

inline uint64_t Load(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

/// The top bits of a word's bytes gathered into eight bits, bit i for byte i.
inline unsigned Gather(uint64_t tops) {
  return static_cast<unsigned>(((tops >> 7) * 0x0102040810204080ULL) >> 56);
}

template <ByteSet kSet>
unsigned Block(const char* at) {
  if constexpr (kLittle) {
    return Gather(Matches<kSet>(Load(at))) | Gather(Matches<kSet>(Load(at + 8))) << 8;
  } else {
    return BitsOneByOne<kSet>(at, 16);
  }
}

template <ByteSet kSet>
unsigned At(std::string_view s, std::size_t at) {
  const std::size_t left = s.size() - at;
  if (left >= 16) return Block<kSet>(s.data() + at);
  if (s.size() >= 16) return Block<kSet>(s.data() + s.size() - 16) >> (16 - left);
  if constexpr (kLittle) {
    if (left >= 8) {
      const char* data = s.data() + at;
      return Gather(Matches<kSet>(Load(data))) |
             Gather(Matches<kSet>(Load(data + left - 8))) << (left - 8);
    }
  }
  return BitsOneByOne<kSet>(s.data() + at, left);
}

template <ByteSet kSet, bool kIn>
std::size_t Find(std::string_view s, std::size_t from) {
  if constexpr (kLittle) {
    for (; from + 8 <= s.size(); from += 8) {
      const uint64_t found = Matches<kSet>(Load(s.data() + from)) ^ (kIn ? 0 : kTops);
      if (found != 0) return from + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
  }
  while (from < s.size() && In<kSet>(s[from]) != kIn) ++from;
  return from;
}

}  // namespace words

#if defined(STRATA_SCAN_SSE2)
// Against the word tier: 17 % fewer instructions for print, 16 % for clean, 11 % less wall-clock.
/// The SSE2 tier: sixteen bytes in one register.
namespace sse2 {

/// The set's bytes as written, two that differ in one bit looked at in
/// one compare: byte | bit == value (bit 0 for a byte alone).
struct ByteLooks {
  std::array<unsigned char, 8> bit{};
  std::array<unsigned char, 8> value{};
  std::size_t count = 0;
};

/// Whether the set holds the bytes below its bound (at most 126), those
/// from 128 up and 0x7F: the bytes that one added makes less than the bound
/// and one, compared with a sign.
template <ByteSet kSet>
inline constexpr bool kBelowTopAndHigh =
    kSet.below != 0 && kSet.below < 127 && kSet.high && kSet.Contains(0x7F);

template <ByteSet kSet>
inline constexpr ByteLooks kLooks = [] {
  ByteLooks looks;
  std::array<bool, 8> taken{};
  for (std::size_t i = 0; i < kSet.byte_count; ++i) {
    if (kBelowTopAndHigh<kSet> && static_cast<unsigned char>(kSet.bytes[i]) == 0x7F) continue;
    if (taken[i]) continue;
    const auto byte = static_cast<unsigned char>(kSet.bytes[i]);
    unsigned char bit = 0;
    for (std::size_t j = i + 1; j < kSet.byte_count && bit == 0; ++j) {
      const auto other = static_cast<unsigned char>(byte ^ static_cast<unsigned char>(kSet.bytes[j]));
      if (!taken[j] && std::has_single_bit(other)) {
        bit = other;
        taken[j] = true;
      }
    }
    looks.bit[looks.count] = bit;
    looks.value[looks.count] = byte | bit;
    ++looks.count;
  }
  return looks;
}();

template <unsigned char kBit, unsigned char kValue>
__m128i Look(__m128i bytes) {
  if constexpr (kBit == 0) {
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(kValue)));
  } else {
    const __m128i either = _mm_or_si128(bytes, _mm_set1_epi8(static_cast<char>(kBit)));
    return _mm_cmpeq_epi8(either, _mm_set1_epi8(static_cast<char>(kValue)));
  }
}

template <ByteSet kSet>
__m128i Matches(__m128i bytes) {
  __m128i found = _mm_setzero_si128();
  // Two bytes in one look: list --html 134.0 M -> 131.8 M instructions
  // (callgrind, 50,000-line generated program).
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((found = _mm_or_si128(found, Look<kLooks<kSet>.bit[I], kLooks<kSet>.value[I]>(bytes))), ...);
  }(std::make_index_sequence<kLooks<kSet>.count>());
  const __m128i small = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((found = _mm_or_si128(found, _mm_cmpeq_epi8(small, _mm_set1_epi8(kSet.either_case[I])))),
     ...);
  }(std::make_index_sequence<kSet.either_case_count>());
  if constexpr (kBelowTopAndHigh<kSet>) {
    // 0x7F in the same compare: list --html 122.2 M -> 121.6 M instructions
    // (callgrind, 50,000-line generated program).
    const __m128i next = _mm_add_epi8(bytes, _mm_set1_epi8(1));
    found = _mm_or_si128(found,
                         _mm_cmplt_epi8(next, _mm_set1_epi8(static_cast<char>(kSet.below + 1))));
  } else if constexpr (kSet.below != 0 && kSet.below < 128 && kSet.high) {
    // Below the bound or from 128 up: below the bound compared with a sign.
    // Against the two looks: list 131.1 M -> 129.0 M instructions (callgrind,
    // 50,000-line generated program).
    found = _mm_or_si128(found, _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(kSet.below))));
  } else {
    if constexpr (kSet.below != 0) {
      // A byte below the bound is the smaller of itself and the bound less one.
      const __m128i highest = _mm_set1_epi8(static_cast<char>(kSet.below - 1));
      found = _mm_or_si128(found, _mm_cmpeq_epi8(_mm_min_epu8(bytes, highest), bytes));
    }
    if constexpr (kSet.high) {
      found = _mm_or_si128(found, _mm_cmplt_epi8(bytes, _mm_setzero_si128()));
    }
  }
  if constexpr (kSet.letters) {
    // Made small, a letter is at most 25 past 'a', compared without a sign.
    const __m128i from_a = _mm_sub_epi8(small, _mm_set1_epi8('a'));
    found = _mm_or_si128(found,
                         _mm_cmpeq_epi8(_mm_min_epu8(from_a, _mm_set1_epi8(25)), from_a));
  }
  return found;
}

template <ByteSet kSet>
unsigned Bits(__m128i bytes) {
  return static_cast<unsigned>(_mm_movemask_epi8(Matches<kSet>(bytes)));
}

template <ByteSet kSet>
unsigned Block(const char* at) {
  return Bits<kSet>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

/// The bits of `left` bytes (kWidth to twice kWidth) from two reads of
/// kWidth bytes, the second ending at the last of them.
template <ByteSet kSet, class Word>
unsigned TwoReads(const char* data, std::size_t left) {
  constexpr std::size_t kWidth = sizeof(Word);
  constexpr unsigned kAll = (1U << kWidth) - 1;
  Word head;
  Word tail;
  std::memcpy(&head, data, kWidth);
  std::memcpy(&tail, data + left - kWidth, kWidth);
  const unsigned found =
      Bits<kSet>(_mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(head)));
  return (found & kAll) | ((found >> 8 & kAll) << (left - kWidth));
}

template <ByteSet kSet>
unsigned At(std::string_view s, std::size_t at) {
  const std::size_t left = s.size() - at;
  if (left >= 16) return Block<kSet>(s.data() + at);
  if (s.size() >= 16) return Block<kSet>(s.data() + s.size() - 16) >> (16 - left);
  // A text shorter than sixteen bytes is gathered by two overlapping reads.
  const char* data = s.data() + at;
  if (left >= 8) return TwoReads<kSet, uint64_t>(data, left);
  if (left >= 4) return TwoReads<kSet, uint32_t>(data, left);
  return BitsOneByOne<kSet>(data, left);
}

template <ByteSet kSet, bool kIn>
std::size_t Find(std::string_view s, std::size_t from) {
  constexpr unsigned kFlip = kIn ? 0 : 0xFFFF;
  for (; from + 16 <= s.size(); from += 16) {
    if (const unsigned found = Block<kSet>(s.data() + from) ^ kFlip; found != 0) {
      return from + static_cast<std::size_t>(std::countr_zero(found));
    }
  }
  if (from < s.size()) {
    const unsigned all = (1U << (s.size() - from)) - 1;
    if (const unsigned found = (At<kSet>(s, from) ^ kFlip) & all; found != 0) {
      return from + static_cast<std::size_t>(std::countr_zero(found));
    }
  }
  return s.size();
}

}  // namespace sse2
namespace tier = sse2;
#else
namespace tier = words;
#endif

}  // namespace byte_scan

/// The bits of the sixteen bytes from `at` that are in the set, bit i for
/// the byte at + i. Pre: the sixteen bytes may be read.
template <ByteSet kSet>
unsigned ScanBlock(const char* at) {
  return byte_scan::tier::Block<kSet>(at);
}

/// The bits of the bytes of the text from `at` on (at most sixteen of them)
/// that are in the set, bit i for the byte at + i; nothing outside the text
/// is read. Pre: at <= s.size().
template <ByteSet kSet>
unsigned ScanAt(std::string_view s, std::size_t at) {
  return byte_scan::tier::At<kSet>(s, at);
}

/// The offset of the first byte of the text from `from` on that is in the
/// set, the text's length when there is none. Pre: from <= s.size().
template <ByteSet kSet>
std::size_t FindByte(std::string_view s, std::size_t from = 0) {
  return byte_scan::tier::Find<kSet, true>(s, from);
}

/// The offset of the first byte of the text from `from` on that is not in
/// the set, the text's length when there is none. Pre: from <= s.size().
template <ByteSet kSet>
std::size_t FindByteOutside(std::string_view s, std::size_t from = 0) {
  return byte_scan::tier::Find<kSet, false>(s, from);
}

/// The length of the text's longest beginning without a byte below 32.
inline std::size_t PlainPrefix(std::string_view text) { return FindByte<ByteSet::Below(32)>(text); }

/// The length of the text's longest beginning of ASCII bytes (below 128).
inline std::size_t AsciiPrefix(std::string_view text) { return FindByte<ByteSet::High()>(text); }

}  // namespace strata
