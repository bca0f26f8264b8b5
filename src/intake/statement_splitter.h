#pragma once
// Cuts one source line into statements for the structure engine.

#include <string>

namespace strata {

struct Program;

/// Marks whole-line comments in CommentLineFlag and hands the statements of
/// the line, in order, to LayoutStatement.
void SplitStatements(Program& program, const std::string& line);

}  // namespace strata
