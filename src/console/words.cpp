#include "console/words.h"

namespace strata {

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
}

bool WordAt(std::string_view s, std::size_t at, std::string_view word) {
  if (at > s.size() || word.size() > s.size() - at) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = s[at + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  if (at > 0 && IsNameCharacter(s[at - 1])) return false;
  return at + word.size() == s.size() || !IsNameCharacter(s[at + word.size()]);
}

bool BeginsWithWord(std::string_view s, std::string_view word) { return WordAt(s, 0, word); }

std::size_t IndentOf(std::string_view s) {
  std::size_t at = 0;
  while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
  return at;
}

std::size_t PastLineNumber(std::string_view s) {
  std::size_t digits = 0;
  while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
  if (digits == 0 || (digits < s.size() && s[digits] != ' ' && s[digits] != '\t')) return 0;
  return digits + IndentOf(s.substr(digits));
}

std::string_view TrimEndOutsideString(std::string_view s) {
  bool in_string = false;
  for (char c : s) {
    if (c == '"') {
      in_string = !in_string;
    } else if (c == '\'' && !in_string) {
      break;
    }
  }
  if (in_string) return s;
  std::size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return s.substr(0, end);
}

}  // namespace strata
