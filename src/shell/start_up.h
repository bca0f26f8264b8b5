#pragma once
// Program start, the menu screen and the end of the program.

namespace strata {

struct Program;
class Console;

/// Start-up: initial flags, the cleared window, the keyword table.
void StartUp(Program& program);
/// The sample listing behind the title box and the menu.
void DrawBackdrop(Console& console);
/// Draws the menu screen, takes the choice, sets RunMode and the mode flags.
void MainMenu(Program& program);
/// Light grey on black, cursor to row 25 column 1, all files closed.
void ExitProgram(Program& program);

}  // namespace strata
