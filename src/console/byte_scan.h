#pragma once
// A fast look for control bytes (below 32) in a text, eight bytes at a
// time: the screen and the printer take long stretches of plain text, and
// only a control byte needs a second look.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace strata {

/// The length of the text's longest beginning without a byte below 32.
inline std::size_t PlainPrefix(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  std::size_t i = 0;
  while (i + 8 <= text.size()) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    // Non-zero exactly when one of the eight bytes is below 32.
    if (((word - kOnes * 32) & ~word & (kOnes << 7)) != 0) break;
    i += 8;
  }
  while (i < text.size() && static_cast<uint8_t>(text[i]) >= 32) ++i;
  return i;
}

/// The length of the text's longest beginning of ASCII bytes (below 128).
inline std::size_t AsciiPrefix(std::string_view text) {
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  std::size_t i = 0;
  while (i + 8 <= text.size()) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if ((word & kHighBits) != 0) break;
    i += 8;
  }
  while (i < text.size() && static_cast<uint8_t>(text[i]) < 128) ++i;
  return i;
}

}  // namespace strata
