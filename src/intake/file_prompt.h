#pragma once
// The file prompt of a run: the name typed, upper-cased and given its
// extension, asked again until a file of that name can be opened.

#include <string>

namespace strata {

struct Program;

/// The prompt box with "Enter Source Filename > ", the typed name
/// upper-cased, ".BAS" appended when missing, and the existence check. A
/// name that cannot be opened gets "NO FILE WITH THAT NAME!!" and the prompt
/// again; from then on the prompt itself is guarded in the same way. Returns
/// the name as it opened, or the empty text when none was typed.
std::string AskSourceName(Program& program);

}  // namespace strata
