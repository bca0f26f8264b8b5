#pragma once
// A single-line IF listed as a block IF: the IF line, one line for each
// statement between the colons, an ELSE line for each ELSE, and an END IF
// that the program adds itself.

#include <string>

namespace strata {

struct Program;
class StatementTrap;

/// Lays out the trimmed single-line IF s as a block. A statement without
/// THEN (IF X GOTO 10) has nothing to cut at: it is left alone, nothing is
/// emitted, and the result is false so that the caller lists it as a plain
/// statement.
bool ExpandSingleIf(Program& program, StatementTrap& trap, const std::string& s);

}  // namespace strata
