#pragma once
// What the line emitter works with in a run, handed to it once: the devices
// it writes to, the modes and the keyword table it reads, its own state, the
// lead line it prints, and the two things of the reading loop it looks at.

#include <cstdint>
#include <string>

#include "console/console.h"
#include "listing/emitter_state.h"
#include "listing/keyword_table.h"
#include "listing/lead_line_state.h"
#include "listing/modes.h"

namespace strata {

struct Emitter {
  Console& console;
  const Modes& modes;
  const KeywordTable& keywords;
  EmitterState& state;
  LeadLineState& lead;
  /// The last piece as KEYWORDS made it; it outlives a run.
  std::string& PreviousLine;
  /// The bare file name that the page headers show.
  const std::string& source_name;
  /// 1 while the current source line is a whole-line comment.
  const int16_t& comment_line_flag;
};

}  // namespace strata
