#pragma once
// The whole program over a console: start-up, the menu loop with its
// runs, and the reports that end it. Returns the exit status.

namespace strata {

struct Program;

int RunProgram(Program& program);

}  // namespace strata
