#include "traps/missing_file_trap.h"

#include "console/console.h"
#include "program.h"
#include "ui/widgets.h"

namespace strata {

void NoFileMessage(Program& program) {
  Console& console = program.console;
  // Drawn over the file prompt, in the same place and colours.
  DrawBox(console, 10, 19, 70, 23, 0, 7, 1);
  CenterText(console, 21, "NO FILE WITH THAT NAME!!");
  WaitSeconds(console, 2);
  // The failed open may have left nothing open; closing is then harmless.
  console.CloseFile(1);
}

}  // namespace strata
