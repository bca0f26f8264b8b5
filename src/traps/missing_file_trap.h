#pragma once
// The missing-file trap around the existence check of the source file.

#include <string_view>
#include <utility>

#include "console/condition.h"

namespace strata {

class Console;

/// "NO FILE WITH THAT NAME!!" (or another message about the name) in the
/// prompt box, the wait, file 1 closed; the caller then asks for the name
/// again.
void NoFileMessage(Console& console, std::string_view message = "NO FILE WITH THAT NAME!!");

/// Runs the check of a typed name; when it fails, the failure is swallowed,
/// NoFileMessage tells of it and the result is false.
template <class Check>
bool MissingFileTrap(Console& console, Check&& check) {
  try {
    std::forward<Check>(check)();
  } catch (const Failure&) {
    NoFileMessage(console);
    return false;
  }
  return true;
}

}  // namespace strata
