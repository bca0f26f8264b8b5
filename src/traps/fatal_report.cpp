#include "traps/fatal_report.h"

#include <string>

#include "console/condition.h"
#include "console/console.h"
#include "ui/widgets.h"

namespace strata {
namespace {

constexpr int kExitAfterFailure = 255;
constexpr int kExitAfterBreak = 0;

/// Where the failure happened, as the report names it after the message:
/// " while in the main menu", " while reading the source file, at source
/// line 120".
std::string PlaceText(const Whereabouts& where) {
  std::string place;
  if (where.stage != nullptr && where.stage[0] != '\0') {
    place += " while ";
    place += where.stage;
  }
  if (where.source_line > 0) {
    place += ", at source line " + std::to_string(where.source_line);
  }
  return place;
}

/// Blanks the row from the cursor to its end and leaves the cursor where it
/// was. The report writes over whatever the screen shows (the listing, the
/// status bar), so each of its rows is cleared after its text to stay readable.
void ClearRestOfRow(ScreenModel& screen) {
  const int row = screen.row();
  const int col = screen.col();
  if (col > ScreenModel::kCols) return;
  screen.PutPlain(std::string(ScreenModel::kCols + 1 - col, ' '));
  screen.SetCursor(row, col);
}

/// The end shared by both reports: files closed, the prompt, one key.
void CloseAndWaitForKey(Console& console) {
  ScreenModel& screen = console.screen();
  // What was written to the cleaned copy stays; a copy that was still
  // being staged is dropped.
  console.CloseAll();
  screen.PutPlain("\n");
  screen.PutPlain("Hit any key to return to system");
  ClearRestOfRow(screen);
  console.Present();
  // What still waits for the printer is offered to it once; a printer that
  // refuses it has nothing left to lose, and the report goes on.
  try {
    console.FlushPrinter();
  } catch (const Failure&) {
  }
  // A short pause lets keys still on their way arrive; whatever was typed
  // ahead is then thrown away so that only a fresh key ends the program.
  WaitSeconds(console, 1);
  while (!console.PollKey().empty()) {
  }
  WaitKey(console);
  screen.PutPlain("\n");
  ClearRestOfRow(screen);
  console.Present();
}

}  // namespace

int FatalReport(Console& console, const Whereabouts& where, const std::string& message) {
  ScreenModel& screen = console.screen();
  screen.PutPlain("\n");
  screen.PutPlain(message + PlaceText(where));
  ClearRestOfRow(screen);
  screen.PutPlain("\n");
  ClearRestOfRow(screen);
  CloseAndWaitForKey(console);
  return kExitAfterFailure;
}

int BreakReport(Console& console) {
  CloseAndWaitForKey(console);
  return kExitAfterBreak;
}

}  // namespace strata
