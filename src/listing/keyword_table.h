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
};

/// Fills slots 1 to 260 and sets KeywordCount to 260 (once per program start).
void FillKeywordTable(KeywordTable& table);

/// The binary search of the highlighter for an upper-cased word.
bool IsKeyword(const KeywordTable& table, std::string_view upper_word);

}  // namespace strata
