#pragma once
// What the structure engine works with in a run, handed to it once: the lead
// line it keeps, the modes, the last line emitted, its buffers, the emitter
// its lines leave through and the name index it adds to.

#include <string>

#include "listing/lead_line_state.h"
#include "listing/modes.h"

namespace strata {

class Emitter;
struct LayoutBuffers;
class NameIndex;

struct LayoutContext {
  LeadLineState& structure;
  const Modes& modes;
  /// The last line emitted: the layout looks whether it was a comment.
  const std::string& PreviousLine;
  LayoutBuffers& buffers;
  Emitter& emitter;
  NameIndex& names;
  /// True when the source's blank lines are kept in the cleaned copy (the
  /// formatter's copy), which then gets no blank lines of its own.
  const bool& keep_blank_lines;
};

}  // namespace strata
