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
  /// For each letter A to Z, the first slot of the keywords that begin with
  /// it and the slot after their last, so that a search halves only
  /// between words of the same first letter. Made by FillKeywordTable.
  std::array<std::array<int16_t, 2>, 26> letter_slots{};
};

/// Fills slots 1 to 260 and sets KeywordCount to 260 (once per program start).
void FillKeywordTable(KeywordTable& table);

/// The binary search of the highlighter for a word in any letter case (a to
/// z taken as capitals), among the keywords of its first letter: the
/// keyword as the table spells it, or the empty text when the word is none.
/// The word is compared where it stands, never copied.
std::string_view FindKeyword(const KeywordTable& table, std::string_view word);

/// True when the word, as it is spelt, is one of the keywords.
bool IsKeyword(const KeywordTable& table, std::string_view upper_word);

}  // namespace strata
