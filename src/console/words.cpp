#include "console/words.h"

namespace strata {

bool WordAtInFull(std::string_view s, std::size_t at, std::string_view word) {
  if (at > s.size() || word.size() > s.size() - at) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (AsCapital(s[at + i]) != word[i]) return false;
  }
  if (at > 0 && IsNameCharacter(s[at - 1])) return false;
  return at + word.size() == s.size() || !IsNameCharacter(s[at + word.size()]);
}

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
  // From string to string: the text between them holds no quote, so the
  // next quote or apostrophe is looked for, not every byte.
  std::size_t remark = s.find('\'');
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = s.find('"', at);
    if (open == std::string_view::npos || open > remark) break;
    const std::size_t close = s.find('"', open + 1);
    if (close == std::string_view::npos) return s;  // a string left open
    at = close + 1;
    // An apostrophe inside the string starts no remark.
    if (remark < close) remark = s.find('\'', at);
  }
  std::size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return s.substr(0, end);
}

}  // namespace strata
