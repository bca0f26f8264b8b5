#pragma once
// A second taker of the listing as the screen shows it: every line that the
// highlighter puts on the screen (the lead line and the piece, with the
// emphasised words marked), without the page headers and the page fill
// that the emitter adds around them. The batch listing is written from it.

#include <string_view>

#include "console/text_encoding.h"

namespace strata {

class ListingSink {
 public:
  virtual ~ListingSink() = default;
  /// A run of the current line, shown in the emphasis colour or in the
  /// listing colour: code page 437 bytes, or the UTF-8 text of a source
  /// written so (the lead line and the frames Strata draws are always code
  /// page 437).
  virtual void Put(std::string_view text, bool emphasised, TextEncoding encoding) = 0;
  /// The end of the current line.
  virtual void EndLine() = 0;
};

}  // namespace strata
