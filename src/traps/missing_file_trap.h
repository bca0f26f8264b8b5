#pragma once
// The missing-file trap around the existence check of the source file.

#include <string_view>

namespace strata {

struct Program;

/// "NO FILE WITH THAT NAME!!" (or another message about the name) in the
/// prompt box, the wait, file 1 closed; the caller then asks for the name
/// again.
void NoFileMessage(Program& program, std::string_view message = "NO FILE WITH THAT NAME!!");

}  // namespace strata
