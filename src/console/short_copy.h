#pragma once
// Copying a short text (a lead line, a piece of a line) without a call:
// a few overlapping steps of sixteen, eight or four bytes, the last step
// over the bytes that end the text, which is never read past its end.

#include <cstddef>
#include <cstring>

namespace strata {

/// Copies `size` bytes from `from` to `out`; the two do not overlap.
// Against std::memcpy: 2.3 % fewer instructions for print, 0.6 % more for clean; wall-clock alike.
inline void CopyShort(char* out, const char* from, std::size_t size) {
  if (size >= 16) {
    for (std::size_t at = 0; at + 16 < size; at += 16) std::memcpy(out + at, from + at, 16);
    std::memcpy(out + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(out, from, 8);
    std::memcpy(out + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    out[0] = from[0];
    out[size / 2] = from[size / 2];
    out[size - 1] = from[size - 1];
  }
}

}  // namespace strata
