#pragma once
// The QuickBASIC reserved words that the highlighter emphasises: 260
// searched slots in ascending byte order, slots 1 and 260 empty sentinels.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "basic/words.h"

namespace strata {

struct KeywordTable {
  /// Slots 0 to 300; 1 to KeywordCount are searched.
  std::array<std::string, 301> slots;
  int16_t KeywordCount = 0;
  /// The longest keyword.
  static constexpr int kLongestKeyword = 12;

  /// A keyword as the search compares it: its bytes folded and packed into two
  /// numbers (the first eight bytes and the rest), its length and its slot.
  /// A length of 0 marks a free place.
  struct Packed {
    uint64_t head = 0;
    uint32_t tail = 0;
    uint8_t length = 0;
    int16_t slot = 0;
  };
  /// Places of the index: four for every keyword, so that a search ends
  /// after one or two looks whether the word is a keyword or not.
  static constexpr std::size_t kIndexPlaces = 1024;
  /// The searched keywords by the hash of their packed capitals, each at
  /// its hash or at the next free place after it. Made by FillKeywordTable.
  std::array<Packed, kIndexPlaces> index{};
  /// For each slot the keyword between the printer's emphasis codes, ESC E
  /// and ESC F, as the highlighter writes it.
  std::array<std::array<char, kLongestKeyword + 4>, 301> emphasised{};
  /// For each pair of first two bytes, each taken by its low five bits (a
  /// capital and its small letter share them), one bit for every length of
  /// a keyword that begins so: most names are told from the keywords by
  /// their bit alone, without the search.
  std::array<uint16_t, 32 * 32> lengths_by_start{};
};

/// Fills slots 1 to 260 and sets KeywordCount to 260 (once per program start).
void FillKeywordTable(KeywordTable& table);

/// The search of the highlighter for a word in any letter case (a to z
/// taken as capitals): the slot of the keyword, or 0 when it is none.
int FindKeywordSlot(const KeywordTable& table, std::string_view word);

/// The same search: the keyword as the table spells it, or the empty text
/// when the word is none.
std::string_view FindKeyword(const KeywordTable& table, std::string_view word);

/// True when the word, as it is spelt, is one of the keywords.
bool IsKeyword(const KeywordTable& table, std::string_view upper_word);

namespace keyword_index {

/// A word packed as the index keeps it, folded (see Folded): bytes 1 to 8
/// in head, the first in its lowest byte, bytes 9 to 12 in tail.
struct PackedWord {
  uint64_t head = 0;
  uint32_t tail = 0;
};

inline constexpr uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr std::size_t kPlaceMask = KeywordTable::kIndexPlaces - 1;
static_assert((KeywordTable::kIndexPlaces & kPlaceMask) == 0);

/// The eight bytes with the bit that tells a small letter from its capital
/// cleared, all of them at once. Among the bytes of a word (the letters,
/// the digits, "$" and [ \\ ] ^ _ and the grave accent) only a small letter
/// and its capital come out alike, so that two words come out alike just
/// when they are the same word in another letter case.
inline uint64_t Folded(uint64_t bytes) { return bytes & ~(kOnes * 0x20); }

/// The `length` bytes of the text from `at` on (length 1 to 8) packed, the
/// first in the lowest byte. Eight bytes are read at once where the text
/// has them around the word.
inline uint64_t LoadBytes(std::string_view text, std::size_t at, std::size_t length) {
  uint64_t bytes = 0;
  if constexpr (std::endian::native == std::endian::little) {
    if (at + 8 <= text.size()) {
      std::memcpy(&bytes, text.data() + at, 8);
      return length < 8 ? bytes & ((uint64_t{1} << (8 * length)) - 1) : bytes;
    }
    if (text.size() >= 8) {
      // The last eight bytes of the text, the word at their end.
      std::memcpy(&bytes, text.data() + text.size() - 8, 8);
      bytes >>= 8 * (at + 8 - text.size());
      return length < 8 ? bytes & ((uint64_t{1} << (8 * length)) - 1) : bytes;
    }
  }
  for (std::size_t i = 0; i < length; ++i) {
    bytes |= uint64_t{static_cast<unsigned char>(text[at + i])} << (8 * i);
  }
  return bytes;
}

/// The word of `length` bytes (1 to 12) at `at` in the text, folded.
inline PackedWord Pack(std::string_view text, std::size_t at, std::size_t length) {
  PackedWord packed;
  packed.head = Folded(LoadBytes(text, at, length < 8 ? length : 8));
  for (std::size_t i = 8; i < length; ++i) {
    const auto folded = static_cast<unsigned char>(text[at + i] & ~0x20);
    packed.tail |= uint32_t{folded} << (8 * (i - 8));
  }
  return packed;
}

/// The bits of a word's first `length` bytes (0 to 12) that its folded
/// form keeps: for the first eight bytes and for the rest.
inline constexpr std::array<uint64_t, 13> kHeadKept = [] {
  std::array<uint64_t, 13> kept{};
  for (std::size_t length = 0; length <= 12; ++length) {
    for (std::size_t i = 0; i < length && i < 8; ++i) kept[length] |= uint64_t{0xDF} << (8 * i);
  }
  return kept;
}();
inline constexpr std::array<uint32_t, 13> kTailKept = [] {
  std::array<uint32_t, 13> kept{};
  for (std::size_t length = 9; length <= 12; ++length) {
    for (std::size_t i = 8; i < length; ++i) kept[length] |= uint32_t{0xDF} << (8 * (i - 8));
  }
  return kept;
}();

/// Where the index looks first for the packed word.
constexpr std::size_t PlaceOf(PackedWord packed) {
  const uint64_t mixed = (packed.head ^ (uint64_t{packed.tail} << 29)) * 0x9E3779B97F4A7C15ULL;
  return static_cast<std::size_t>(mixed >> 40) & kPlaceMask;
}

/// The slot of the packed word of `length` bytes, or 0.
inline int SearchIndex(const KeywordTable& table, PackedWord packed, std::size_t length) {
  for (std::size_t place = PlaceOf(packed);; place = (place + 1) & kPlaceMask) {
    const KeywordTable::Packed& entry = table.index[place];
    if (entry.length == 0) return 0;
    if (entry.length == length && entry.head == packed.head && entry.tail == packed.tail) {
      return entry.slot;
    }
  }
}

}  // namespace keyword_index

/// Whether a word of `length` bytes (1 to 12) that begins with these two
/// bytes may be a keyword. For a word of one byte, `second` is the byte
/// after it, whatever it is.
inline bool MayBeKeyword(const KeywordTable& table, unsigned char first, unsigned char second,
                         std::size_t length) {
  return ((table.lengths_by_start[(first & 31u) << 5 | (second & 31u)] >> length) & 1u) != 0;
}

/// The search for a word of `length` word bytes (1 to 12) that stands
/// where the twelve bytes from its start can be read, whatever follows the
/// word: the slot of the keyword, or 0.
inline int FindKeywordSlotInPlace(const KeywordTable& table, const char* word,
                                  std::size_t length) {
  keyword_index::PackedWord packed;
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t head;
    uint32_t tail;
    std::memcpy(&head, word, sizeof head);
    std::memcpy(&tail, word + 8, sizeof tail);
    packed.head = head & keyword_index::kHeadKept[length];
    packed.tail = tail & keyword_index::kTailKept[length];
  } else {
    packed = keyword_index::Pack(std::string_view(word, length), 0, length);
  }
  return keyword_index::SearchIndex(table, packed, length);
}

/// The search for the word of `length` bytes of word bytes that stands at
/// `at` in the text, compared where it stands: the slot of the keyword, or 0.
inline int FindKeywordSlotAt(const KeywordTable& table, std::string_view text, std::size_t at,
                             std::size_t length) {
  if (length == 0 || length > KeywordTable::kLongestKeyword) return 0;
  return keyword_index::SearchIndex(table, keyword_index::Pack(text, at, length), length);
}

}  // namespace strata
