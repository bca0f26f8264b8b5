#pragma once
// The structure engine: classifies one statement, keeps the lead line,
// records names, expands single-line IFs, inserts boxes, emits the lines.

#include <cstddef>
#include <string>

namespace strata {

struct Program;

/// Where the statement stands in its text without its outer blanks (the
/// blanks at its end inside a string left open there stay), as the caller
/// measured it: `blanks` in front, then `length` characters.
struct StatementBounds {
  std::size_t blanks;
  std::size_t length;
};

/// Lays out one statement under the statement trap.
void LayoutStatement(Program& program, std::string& StatementText);
/// The same for a statement whose outer blanks were measured already.
void LayoutStatement(Program& program, std::string& StatementText, StatementBounds bounds);

}  // namespace strata
