#pragma once
// What the line emitter and the highlighter keep between lines.

#include <cstdint>
#include <string>

namespace strata {

struct EmitterState {
  /// Lines used on the current page; 1 means no header printed yet.
  int16_t LineNumber = 1;
  /// The number the next page header prints.
  int16_t PageNumber = 1;
  /// The last piece as KEYWORDS left it.
  std::string PreviousLine;
  /// The piece being emitted.
  std::string EmitText;
  /// 0 while the first piece of a line is emitted, 1 after.
  int16_t ContinuationFlag = 0;
  /// The highlighter's quote state, kept from piece to piece of one line.
  int16_t InQuote = 0;
};

}  // namespace strata
