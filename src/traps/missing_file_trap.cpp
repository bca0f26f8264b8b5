#include "traps/missing_file_trap.h"

#include <string>

#include "console/console.h"
#include "ui/widgets.h"

namespace strata {

void NoFileMessage(Console& console, std::string_view message) {
  // Drawn over the file prompt, in the same place and colours.
  DrawBox(console, 10, 19, 70, 23, kDialogColor, 1);
  CenterText(console, 21, std::string(message));
  WaitSeconds(console, 2);
  // The failed open may have left nothing open; closing is then harmless.
  console.CloseFile(1);
}

}  // namespace strata
