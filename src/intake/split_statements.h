#pragma once
// The reading loop's hand-over of one source line to the structure engine.

#include <string>

namespace strata {

struct Program;

/// Marks whole-line comments in CommentLineFlag and hands the statements of
/// the line, in order, to LayoutStatement. The line's memory may serve a
/// statement: afterwards it no longer holds the line (see SplitLine).
void SplitStatements(Program& program, std::string& line);

}  // namespace strata
