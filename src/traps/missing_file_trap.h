#pragma once
// The missing-file trap around the existence check of the source file.

namespace strata {

struct Program;

/// "NO FILE WITH THAT NAME!!" in the prompt box, the wait, file 1 closed;
/// the caller then asks for the name again.
void NoFileMessage(Program& program);

}  // namespace strata
