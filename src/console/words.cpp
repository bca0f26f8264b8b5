#include "console/words.h"

namespace strata {

std::string_view TrimBlankEndOutsideString(std::string_view s) {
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
