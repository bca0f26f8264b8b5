#pragma once
// The QuickBASIC reserved words that the highlighter emphasises: 260
// searched slots in ascending byte order, slots 1 and 260 empty sentinels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace strata {

struct KeywordTable {
  /// Slots 0 to 300; 1 to KeywordCount are searched.
  std::array<std::string, 301> slots;
  int16_t KeywordCount = 0;
  /// The longest keyword.
  static constexpr int kLongestKeyword = 12;

  /// A keyword as the search compares it: its capitals packed into two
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
};

/// Fills slots 1 to 260 and sets KeywordCount to 260 (once per program start).
void FillKeywordTable(KeywordTable& table);

/// The search of the highlighter for a word in any letter case (a to z
/// taken as capitals): the slot of the keyword, or 0 when it is none.
int FindKeywordSlot(const KeywordTable& table, std::string_view word);

/// The same search for the word of `length` bytes that stands at `at` in
/// the text, compared where it stands.
int FindKeywordSlotAt(const KeywordTable& table, std::string_view text, std::size_t at,
                      std::size_t length);

/// The same search: the keyword as the table spells it, or the empty text
/// when the word is none.
std::string_view FindKeyword(const KeywordTable& table, std::string_view word);

/// True when the word, as it is spelt, is one of the keywords.
bool IsKeyword(const KeywordTable& table, std::string_view upper_word);

}  // namespace strata
