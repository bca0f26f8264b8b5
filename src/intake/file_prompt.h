#pragma once
// The file prompt of a run: the name typed, upper-cased and given its
// extension, asked again until a file of that name can be opened.

#include <optional>
#include <string>

#include "listing/modes.h"
#include "traps/whereabouts.h"

namespace strata {

class Console;

/// The prompt box with "Enter Source Filename > ", the typed name without
/// the blanks around it, ".BAS" appended when missing, and the existence
/// check. A name that cannot be opened gets "NO FILE WITH THAT NAME!!" and
/// the prompt again (a file that is not text gets its own message); from
/// then on the prompt itself is guarded in the same way. Returns the name
/// spelled as typed (the file is found by that spelling first), the empty
/// text when none was typed, or nothing when ESC gave up the prompt.
std::optional<std::string> AskSourceName(Console& console, const Modes& modes, Whereabouts& where);

}  // namespace strata
