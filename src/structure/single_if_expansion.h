#pragma once
// A single-line IF listed as a block IF: the IF line, one line for each
// statement between the colons, an ELSE line for each ELSE, and an END IF
// that the program adds itself.

#include <functional>
#include <string>

namespace strata {

struct Program;
class StatementTrap;

/// Lays out one statement of a branch as a statement of its own line:
/// a FOR, NEXT, DO or LOOP inside a single-line IF opens or closes its
/// block in the block form just as it will when the copy is read again.
using PieceLayout = std::function<void(std::string& statement)>;

/// Lays out the trimmed single-line IF s as a block. A statement that
/// cannot be read as one (IF X GOTO 10 without THEN, an ELSE too many) is
/// left alone, nothing is emitted, and the result is false so that the
/// caller lists it as a plain statement. Statements of a branch that are
/// block statements go to lay_piece; the others are emitted as they stand.
bool ExpandSingleIf(Program& program, StatementTrap& trap, const std::string& s,
                    const PieceLayout& lay_piece);

}  // namespace strata
