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
  /// One line as the screen shows it: the lead line, then the piece as the
  /// highlighter rebuilt it, its screen runs (ForEachScreenRun) saying where
  /// the emphasis colour begins and ends. The colour runs on from the line
  /// before; a run of the program begins in the listing colour. The lead
  /// line is code page 437, and so is the piece, or the UTF-8 text of a
  /// source written so (a line Strata made is always code page 437).
  virtual void PutLine(std::string_view lead, std::string_view piece, TextEncoding encoding) = 0;
};

}  // namespace strata
