#pragma once
// The program-wide state: one plain struct gathering each subsystem's
// state, passed by reference to every entry point.

#include <string>

#include "console/console.h"
#include "intake/intake_state.h"
#include "listing/emitter_state.h"
#include "listing/keyword_table.h"
#include "listing/name_index.h"
#include "listing/modes.h"
#include "listing/lead_line_state.h"
#include "structure/layout_rooms.h"

namespace strata {

/// Where the program is, for the fatal report.
struct Whereabouts {
  /// A short description of the step ("reading the source file", ...).
  const char* stage = "starting up";
  /// The number of the source line being read, 0 outside a run.
  long source_line = 0;
};

struct Program {
  explicit Program(Console& console_in) : console(console_in) {}

  Console& console;
  Modes modes;
  KeywordTable keywords;
  NameIndex names;
  EmitterState emitter;
  LeadLineState structure;
  LayoutRooms layout;
  IntakeState intake;
  Whereabouts where;
};

}  // namespace strata
