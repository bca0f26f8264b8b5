#include "shell/run_program.h"

#include <exception>

#include "intake/list_source.h"
#include "program.h"
#include "shell/start_up.h"
#include "console/condition.h"
#include "traps/fatal_report.h"

namespace strata {

int RunProgram(Program& program) {
  try {
    StartUp(program);
    // The menu, a run and the menu again continue into each other until
    // "Exit The Program" or an empty file name.
    for (;;) {
      program.where = Whereabouts{"in the main menu", 0};
      MainMenu(program);
      if (program.modes.RunMode == 5) break;
      if (ListSource(program) == RunEnd::kExit) break;
    }
    ExitProgram(program);
    program.console.Present();
    return 0;
  } catch (const Failure& failure) {
    return FatalReport(program.console, program.where, failure.what());
  } catch (const BreakRequest&) {
    return BreakReport(program.console);
  } catch (const std::bad_alloc&) {
    return FatalReport(program.console, program.where, MessageOf(Condition::kOutOfStringSpace));
  }
}

}  // namespace strata
