#pragma once
// A statement as the splitter cuts it from a source line and hands it to
// the layout: the text as cut, with the blanks around it, and where the
// statement stands in it without them.

#include <cstddef>
#include <string_view>

#include "basic/words.h"
#include "console/text_rules.h"

namespace strata {

struct CutStatement {
  /// The statement as cut, its outer blanks included, seen where it
  /// stands: in the source line, or in a text the splitter made.
  std::string_view text;
  /// The blanks in front of the statement.
  std::size_t blanks = 0;
  /// The statement's length without the blanks at its end (those inside a
  /// string left open there stay: they are part of the string).
  std::size_t length = 0;

  /// The statement without its outer blanks.
  std::string_view Kept() const { return text.substr(blanks, length); }
};

/// The statement `text` with its outer blanks measured.
inline CutStatement Measured(std::string_view text) {
  const std::size_t blanks = LeadingBlanks(text);
  return {text, blanks, TrimEndOutsideString(text.substr(blanks)).size()};
}

}  // namespace strata
