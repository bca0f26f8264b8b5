#pragma once
// What lives for the whole program, from start-up to the exit: the console,
// the modes the menu sets, the keyword table, the last line emitted and
// where the program is. Each run over a source keeps its own state
// (intake/listing_run.h).

#include <string>

#include "console/console.h"
#include "listing/keyword_table.h"
#include "listing/modes.h"
#include "traps/whereabouts.h"

namespace strata {

struct Program {
  explicit Program(Console& console_in) : console(console_in) {}

  Console& console;
  Modes modes;
  KeywordTable keywords;
  /// The last piece as KEYWORDS made it: a new run's first statement still
  /// sees the last line of the run before.
  std::string PreviousLine;
  Whereabouts where;
};

}  // namespace strata
