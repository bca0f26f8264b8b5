#pragma once
// The structure engine: classifies one statement, keeps the lead line,
// records names, expands single-line IFs, inserts boxes, emits the lines.

#include <string>

namespace strata {

struct Program;

/// Lays out one statement under the statement trap.
void LayoutStatement(Program& program, std::string& StatementText);

}  // namespace strata
