#pragma once
// The QuickBASIC reserved words that the highlighter emphasises: 260
// searched slots in ascending byte order, slots 1 and 260 empty sentinels.

#include <array>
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
  /// The searched slots of the keywords grouped by first letter and
  /// length, and for each letter A to Z and length 0 to kLongestKeyword the
  /// first place of its group in by_letter_and_length and the place after
  /// its last: a search compares a word with the few keywords of its first
  /// letter and its length only. Made by FillKeywordTable.
  std::array<int16_t, 301> by_letter_and_length{};
  std::array<std::array<std::array<int16_t, 2>, kLongestKeyword + 1>, 26> groups{};
};

/// Fills slots 1 to 260 and sets KeywordCount to 260 (once per program start).
void FillKeywordTable(KeywordTable& table);

/// The search of the highlighter for a word in any letter case (a to z
/// taken as capitals), among the keywords of its first letter and length:
/// the keyword as the table spells it, or the empty text when it is none.
/// The word is compared where it stands, never copied.
std::string_view FindKeyword(const KeywordTable& table, std::string_view word);

/// True when the word, as it is spelt, is one of the keywords.
bool IsKeyword(const KeywordTable& table, std::string_view upper_word);

}  // namespace strata
