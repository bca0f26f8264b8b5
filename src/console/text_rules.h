#pragma once
// The program's text and number rules. Texts are byte strings in code page
// 437 of at most 32767 bytes; positions count from 1; trimming removes
// blanks (byte 32) only; upper-casing changes a to z only. std::string
// compares bytes as unsigned values, so its ordering is the program's.
// Every rule raises "Illegal function call" for an argument out of range.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace strata {

using Text = std::string;

/// The longest text the program can hold.
inline constexpr std::size_t kMaxTextLength = 32767;

/// The text from position p to its end (empty when p is past the end).
Text Mid(std::string_view s, int p);
/// n bytes of the text from position p (the rest when n reaches past the end).
Text Mid(std::string_view s, int p, int n);
/// The first n bytes (all of it when n >= length).
Text Left(std::string_view s, int n);
/// Replaces bytes of target from position p on with the first bytes of
/// source, never lengthening the target.
void Overwrite(Text& target, int p, std::string_view source);
/// The same, replacing at most n bytes (n < 0 raises).
void Overwrite(Text& target, int p, std::string_view source, int n);
/// The first position >= p at which t occurs in s, 0 when there is none.
int Position(std::string_view s, std::string_view t, int p = 1);

Text TrimLeft(std::string_view s);
Text Trim(std::string_view s);
Text Upper(std::string_view s);
/// Number of leading blanks.
inline std::size_t LeadingBlanks(std::string_view s) {
  // Eight bytes at a time: an indentation is often longer than a few blanks.
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (i + 8 <= s.size()) {
      uint64_t word;
      std::memcpy(&word, s.data() + i, sizeof word);
      word ^= kBlanks;  // a blank becomes a zero byte
      if (word != 0) return i + static_cast<std::size_t>(std::countr_zero(word)) / 8;
      i += 8;
    }
  }
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

/// n copies of the byte c (n >= 0).
Text Repeat(int n, char c);
/// a followed by b; raises when the result would pass the text limit.
Text Join(std::string_view a, std::string_view b);
/// Puts front ahead of the target where it stands, as Join(front, target)
/// would make it; a failure leaves the target as it was.
void Prepend(Text& target, std::string_view front);
/// Raises when the text is longer than the text limit.
void CheckLength(std::string_view s);

/// The decimal form of n, with a leading blank when n >= 0 (7 gives " 7").
Text NumberText(int n);
/// A real stored in an integer: nearest integer, halves to the even
/// neighbour (27.5 gives 28, 28.5 gives 28); outside the 16-bit range raises
/// "Overflow".
int RoundToInt(double value);
/// A result stored in a 16-bit integer: raises "Overflow" outside its range.
int16_t CheckedInt(long value);

}  // namespace strata
