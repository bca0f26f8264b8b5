#pragma once
// The program-wide state: one plain struct gathering each subsystem's
// state, passed by reference to every entry point.

#include <string>

#include "console/console.h"
#include "intake/intake_state.h"
#include "listing/emitter_state.h"
#include "listing/keyword_table.h"
#include "listing/lead_line_state.h"
#include "listing/modes.h"
#include "listing/name_index.h"
#include "structure/layout_rooms.h"
#include "traps/whereabouts.h"

namespace strata {

struct Program {
  explicit Program(Console& console_in) : console(console_in) {}

  Console& console;
  Modes modes;
  KeywordTable keywords;
  NameIndex names;
  EmitterState emitter;
  /// The last piece as KEYWORDS made it: a new run's first statement still
  /// sees the last line of the run before.
  std::string PreviousLine;
  LeadLineState structure;
  LayoutRooms layout;
  IntakeState intake;
  Whereabouts where;
};

}  // namespace strata
