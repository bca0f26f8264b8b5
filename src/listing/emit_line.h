#pragma once
// The one exit of every listing line: pagination, page headers, cutting of
// long lines, and the fan-out to screen, printer and cleaned copy.

#include <string>

namespace strata {

struct Program;

/// Emits LeadLine followed by the text. When the line is cut, the text is
/// left holding its last piece.
void EmitLine(Program& program, std::string& text);

}  // namespace strata
