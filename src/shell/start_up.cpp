/*
 * Sets the program's starting state, draws the menu screen, turns the user's pick into the mode
 * flags and closes everything down at the end. RunProgram calls StartUp once, then MainMenu before
 * every run, and ExitProgram after the loop ends. The functions share the Program they are given:
 * its console takes the drawing, and its modes carry the choice to the run that follows.
 */
#include "shell/start_up.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/text_rules.h"
#include "listing/keyword_table.h"
#include "program.h"
#include "ui/widgets.h"

namespace strata {
namespace {

// ---------------------------------------------------------------------------
// The backdrop: a sample structured listing behind the title box and the
// menu. Each line is a run of pieces; bold pieces are the emphasised words,
// drawn bright white, the rest light cyan. The table is written with the
// Unicode box characters and turned into code page 437 when first used.

struct Piece {
  bool bold;
  std::string text;
};
using BackdropLine = std::vector<Piece>;

// The conversion leaves each box character as one byte instead of the three it has in UTF-8, so a
// byte of the piece stands for one screen column.
Piece P(std::string_view text) { return Piece{false, Utf8ToCp437(text)}; }
Piece B(std::string_view text) { return Piece{true, Utf8ToCp437(text)}; }

// The table is built at the first call and kept, so the menu that returns after each run draws
// from the same lines without converting them again.
const std::vector<BackdropLine>& Backdrop() {
  static const std::vector<BackdropLine> lines = {
      /*  1 */ {P("╔═══>"), B("IF LEN"), P("(LEADLINE$) + "), B("LEN"), P("(P$) > 78 "), B("THEN")},
      /*  2 */ {P("║         L = "), B("LEN"), P("(P$)")},
      /*  3 */ {P("║    ╔═══>"), B("FOR "), P("X = 78 - "), B("LEN"), P("(LEADLINE$) "), B("TO "),
                P("1 "), B("STEP "), P("-1")},
      /*  4 */ {P("║    ║    ╔═══>"), B("IF MID$"), P("(P$, X, 1) = \" \" "), B("THEN")},
      /*  5 */ {P("║    ║    ║         TEMP$ = "), B("MID$"), P("(P$, X))")},
      /*  6 */ {P("║    ║    ║         KEYWORDS ")},
      /*  7 */ {P("║    ║    ║    ╔═══>"), B("IF "), P("PRINTERFLAG% = 1 "), B("THEN")},
      /*  8 */ {P("║    ║    ║    ║         "), B("LPRINT "), P("LEADLINE$; TEMP1$")},
      /*  9 */ {P("║    ║    ║    ╚═══>"), B("END IF")},
      /* 10 */ {P("║    ║    ║         LINENUMBER% + 1")},
      /* 11 */ {P("║    ║    ║    ╔═══>"), B("IF LEN"), P("(LEADLINE$) = 0 "), B("THEN")},
      /* 12 */ {P("║    ║    ║    ║         "), B("GOTO "), P("PRINT2")},
      /* 13 */ {P("║    ║    ║    ╚═══>"), B("END IF")},
      /* 14 */ {P("║    ║    ║    ╔═══>"), B("IF MID$"), P("(LEADLINE$, "), B("LEN"),
                P("(LEADLINE$) - 4, 5) = \"╔═══>\" "), B("THEN")},
      /* 15 */ {P("║    ║    ║    ║         "), B("MID$"), P("(LEADLINE$, "), B("LEN"),
                P("(LEADLINE$) - 4, 5) = \"║    \"")},
      /* 16 */ {P("║    ║    ║    ║         OLDLEADLINE$ = LEADLINE$")},
      /* 17 */ {P("║    ║    ║    ╚═══>"), B("END IF ")},
      /* 18 */ {P("║    ║    ║    ╔═══>"), B("IF MID$"), P("(LEADLINE$, "), B("LEN"),
                P("(LEADLINE$) - 4, 5) = \"║    \" "), B("THEN")},
      /* 19 */ {P("║    ║    ║    ║         "), B("MID$"), P("(LEADLINE$, "), B("LEN"),
                P("(LEADLINE$) - 4, 5) = \"║    \"")},
      /* 20 */ {P("║    ║    ║    ║         OLDLEADLINE$ = LEADLINE$")},
      /* 21 */ {P("║    ║    ║    ╚═══>"), B("END IF ")},
      /* 22 */ {P("║    ║    ║    ╔═══>"), B("IF MID$"), P("(LEADLINE$, "), B("LEN"),
                P("(LEADLINE$) - 4, 5) = \"╠═══>\" "), B("THEN")},
      /* 23 */ {P("║    ║    ║    ║         "), B("MID$"), P("(LEADLINE$, "), B("LEN"),
                P("(LEADLINE$) - 4, 5) = \"║    \"")},
      /* 24 */ {P("║    ║    ║    ║         OLDLEADLINE$ = LEADLINE$")},
  };
  return lines;
}

// ---------------------------------------------------------------------------
// The title box and the menu.

const std::vector<std::string> kTitleLines = {
    "Strata Version 1.37",
    "For Microsoft Quick Basic up to Version 7.1",
    "Lays out BASIC programs as structured listings,",
    "with every block drawn beside its statements,",
    "on the screen, on the printer or in a cleaned copy.",
    "Written and looked after by the Strata authors.",
    "Choose a job with the arrow keys and press Enter.",
};

// An entry's position in kMenu is its number on the menu: the pick is used as an index, so text
// and flags must move together.
struct MenuChoice {
  std::string item;
  int16_t printer_flag, clean_flag, comment_flag;
};

// The choices in menu order; the last one ends the program and sets no flag.
const std::vector<MenuChoice> kMenu = {
    {"Show Source Code On The Screen Only", 0, 0, 0},
    {"Print Source Code On Your Printer", 1, 0, 0},
    {"Clean & Insert Comment Lines In My Source Code", 0, 1, 1},
    {"Clean & Don't Add Comment Lines In My Source Code", 0, 1, 0},
    {"Exit The Program", 0, 0, 0},
};
// Must stay equal to the place of the last entry in kMenu, and to the 5 that RunProgram compares
// RunMode with to leave its loop.
constexpr int kExitChoice = 5;

constexpr char kShade = '\xB1';  // ▒

}  // namespace

void StartUp(Program& program) {
  // Set before anything can fail, because RunProgram hands this place to the fatal report.
  program.where = Whereabouts{"starting up", 0};
  program.modes.CleanFlag = 0;
  program.modes.CommentFlag = 0;
  program.console.ClearWindow();
  FillKeywordTable(program.keywords);
}

void DrawBackdrop(Console& console) {
  console.SetColor(kListingColor);
  console.ClearWindow();
  console.SetCursor(11, 1);
  // Drawn from row 11 on, the last ten line ends scroll the window so that
  // line k ends up on row k.
  const std::vector<BackdropLine>& lines = Backdrop();
  // Counting from 1, line k is first written on row 10 + k, and the ten scrolls take it up to row
  // k. This holds for 24 lines: one more would cause an eleventh scroll and push the first line
  // off the top.
  for (std::size_t k = 0; k < lines.size(); ++k) {
    for (const Piece& piece : lines[k]) {
      console.SetColor(piece.bold ? kEmphasisColor : kListingColor);
      console.PutText(piece.text);
    }
    // No line end follows the last line, as it would scroll the finished picture up by one more
    // row.
    if (k + 1 < lines.size()) console.EndLine();
  }
}

void MainMenu(Program& program) {
  Console& console = program.console;
  DrawBackdrop(console);
  WaitSeconds(console, 2);

  DrawBox(console, 5, 2, 75, 10, kDialogColor, 1);
  // The title lines take the box's colours: CenterText sets none.
  for (std::size_t k = 0; k < kTitleLines.size(); ++k) {
    // The seven titles land on rows 3 to 9.
    CenterText(console, static_cast<int>(k) + 3, kTitleLines[k]);
  }

  // The box's colours are still set here; without this the shaded row would be drawn in them.
  console.SetColor(kListingColor);
  CenterText(console, 25, Repeat(80, kShade));

  std::vector<std::string> items;
  for (const MenuChoice& choice : kMenu) items.push_back(choice.item);
  const int picked = MenuPick(console, 15, 40, items, static_cast<int>(items.size()));

  program.modes.RunMode = static_cast<int16_t>(picked);
  // On the exit choice the flags keep their values from the run before, which does no harm because
  // RunProgram leaves its loop on RunMode before another run reads them.
  if (picked != kExitChoice) {
    // Picks count from 1 and the table from 0: pick 3 reads kMenu[2] and sets the flags to 0, 1
    // and 1.
    const MenuChoice& choice = kMenu[picked - 1];
    program.modes.PrinterFlag = choice.printer_flag;
    program.modes.CleanFlag = choice.clean_flag;
    program.modes.CommentFlag = choice.comment_flag;
  }
}

void ExitProgram(Program& program) {
  program.where = Whereabouts{"ending the program", 0};
  program.console.SetColor(kPlainColor);
  program.console.SetCursor(25, 1);
  // Closing and flushing can still raise a Failure; RunProgram calls this inside its try block, so
  // it is reported with the place set above.
  program.console.CloseAll();
  program.console.FlushPrinter();
}

}  // namespace strata
