#pragma once
// The report that ends the program on a failure no trap catches.

#include <string>

#include "traps/whereabouts.h"

namespace strata {

class Console;

/// The message and the place, all files closed, "Hit any key to return to
/// system", one key. Returns the exit status (255).
int FatalReport(Console& console, const Whereabouts& where, const std::string& message);

/// After Ctrl-C at the file prompt: files closed, "Hit any key to return to
/// system", one key. Returns the exit status (0).
int BreakReport(Console& console);

}  // namespace strata
