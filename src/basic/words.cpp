#include "basic/words.h"

namespace strata {

std::string_view TrimBlankEndOutsideString(std::string_view s) {
  // Within a statement that holds the word DATA an apostrophe is one of
  // its items, no remark: a string behind the DATA's colon may still be
  // left open at the end.
  bool data = false;
  for (std::size_t at = 0; at < s.size(); ++at) {
    const char c = s[at];
    if (c == '"') {
      const std::size_t close = s.find('"', at + 1);
      if (close == std::string_view::npos) return s;  // a string left open
      at = close;
    } else if (c == ':') {
      data = false;
    } else if (c == '\'') {
      if (!data) break;  // a remark, which holds no string
    } else if ((c == 'D' || c == 'd') && WordAt(s, at, "DATA")) {
      data = true;
    }
  }
  std::size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return s.substr(0, end);
}

}  // namespace strata
