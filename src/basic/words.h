#pragma once
// The words of a QuickBASIC line. A name is made of letters, digits and
// periods; a keyword counts only where it stands as a word of its own, not
// inside a longer name (ELSE in MODELSET, NEXT in NEXTX). A type character
// (% & ! # $) ends a word: a reserved word cannot be a variable's name, so
// REM$ is REM followed by its remark.

#include <array>
#include <cstddef>
#include <string_view>

namespace strata {

/// The letters, the digits and the period.
inline constexpr std::array<bool, 256> kNameCharacters = [] {
  std::array<bool, 256> name{};
  for (int c = 'A'; c <= 'Z'; ++c) name[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) name[c] = true;
  for (int c = '0'; c <= '9'; ++c) name[c] = true;
  name['.'] = true;
  return name;
}();

/// A letter, a digit or a period: a character that continues a name.
inline bool IsNameCharacter(char c) { return kNameCharacters[static_cast<unsigned char>(c)]; }

/// Every byte as itself, a to z as capitals.
inline constexpr std::array<char, 256> kCapitals = [] {
  std::array<char, 256> capitals{};
  for (int c = 0; c < 256; ++c) {
    capitals[c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return capitals;
}();

/// The character with a to z taken as capitals (one look in a table: the
/// word tests ask it for nearly every byte of a program).
inline char AsCapital(char c) { return kCapitals[static_cast<unsigned char>(c)]; }

/// WordAt without its quick look at the first letter.
inline bool WordAtInFull(std::string_view s, std::size_t at, std::string_view word) {
  if (at > s.size() || word.size() > s.size() - at) return false;
  const char* text = s.data() + at;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (AsCapital(text[i]) != word[i]) return false;
  }
  if (at > 0 && IsNameCharacter(text[-1])) return false;
  return at + word.size() == s.size() || !IsNameCharacter(text[word.size()]);
}

/// The word, given in capitals (it may hold a blank, as "END IF" does),
/// stands at offset `at` of the text in any letter case, with no name
/// character right before or right after it.
inline bool WordAt(std::string_view s, std::size_t at, std::string_view word) {
  // Most offsets hold another word: the first letter tells them at once.
  if (at < s.size() && !word.empty() && AsCapital(s[at]) != word[0]) return false;
  return WordAtInFull(s, at, word);
}

/// The text begins with the word (see WordAt).
inline bool BeginsWithWord(std::string_view s, std::string_view word) { return WordAt(s, 0, word); }

/// The offset of the first character that is neither a blank nor a tab
/// (the text's length when there is none): where a statement begins.
inline std::size_t IndentOf(std::string_view s) {
  std::size_t at = 0;
  while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
  return at;
}

/// The offset past a line number at the start of the text and the blanks
/// or tabs behind it; 0 when the text does not begin with a line number.
inline std::size_t PastLineNumber(std::string_view s) {
  // Most statements begin with a letter: no line number at all.
  if (s.empty() || s[0] < '0' || s[0] > '9') return 0;
  std::size_t digits = 1;
  while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
  if (digits < s.size() && s[digits] != ' ' && s[digits] != '\t') return 0;
  return digits + IndentOf(s.substr(digits));
}

/// TrimEndOutsideString for a text that ends in a blank.
std::string_view TrimBlankEndOutsideString(std::string_view s);

/// The text without the blanks at its end, except blanks that stand inside
/// a double-quoted string left open at the end (QuickBASIC keeps those as
/// part of the string). A remark, from an apostrophe outside a string on,
/// holds no string; an apostrophe in a statement with the word DATA is one
/// of its items and begins no remark.
inline std::string_view TrimEndOutsideString(std::string_view s) {
  // Most texts end in a character other than a blank: nothing to trim,
  // whatever strings they hold.
  if (s.empty() || s.back() != ' ') return s;
  return TrimBlankEndOutsideString(s);
}

}  // namespace strata
