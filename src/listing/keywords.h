#pragma once
// The keyword highlighter: finishes the piece in EmitText (indent, keyword
// emphasis between ESC E and ESC F), shows LeadLine and the piece on the
// screen in colour, and leaves the piece in EmitText and PreviousLine.

namespace strata {

struct Program;

void KEYWORDS(Program& program);

}  // namespace strata
