#pragma once
// The missing-file trap around the existence check of the source file.

#include <string_view>

namespace strata {

class Console;

/// "NO FILE WITH THAT NAME!!" (or another message about the name) in the
/// prompt box, the wait, file 1 closed; the caller then asks for the name
/// again.
void NoFileMessage(Console& console, std::string_view message = "NO FILE WITH THAT NAME!!");

}  // namespace strata
