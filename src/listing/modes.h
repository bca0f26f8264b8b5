#pragma once
// The menu choice and the three mode flags it sets.

#include <cstdint>

namespace strata {

struct Modes {
  /// The menu choice, 1 to 5.
  int16_t RunMode = 0;
  /// 1 when the listing also goes to the printer.
  int16_t PrinterFlag = 0;
  /// 1 when a cleaned copy is written.
  int16_t CleanFlag = 0;
  /// 1 when comment boxes are inserted (the clean-with-comments mode).
  int16_t CommentFlag = 0;
};

}  // namespace strata
