#include "structure/single_if_expansion.h"

#include <string>

#include "console/text_rules.h"
#include "listing/emit_line.h"
#include "program.h"
#include "structure/comment_boxes.h"
#include "structure/lead_line.h"
#include "traps/statement_trap.h"

namespace strata {
namespace {

constexpr std::string_view kPieceIndent = "     ";

// The positions of one pass, counted from 1 in the current IfTail.
struct Cuts {
  int QuoteOpen = 0;
  int QuoteClose = 0;
  int ColonPos = 0;
  int ElsePos = 0;
};

class Expansion {
 public:
  Expansion(Program& program, StatementTrap& trap)
      : program_(program), trap_(trap), lead_(program.structure.LeadLine) {}

  void Prepare(const std::string& s, int then_pos) {
    trap_.Step([&] { IfHead = Left(s, then_pos + 3); });
    trap_.Step([&] { IfTail = Mid(s, then_pos + 5); });
    trap_.Step([&] { OpenLeadLine(lead_); });
    if (trap_.Holds([&] { return BoxAllowed(program_); })) {
      trap_.Step([&] { BlockBox(program_, trap_, kIfBoxTitle); });
    }
    Emit(IfHead);
    SetLastUnit(kContinueMarker);
    KeepLeadLine();
  }

  void Passes() {
    for (;;) {
      Cuts cuts;
      trap_.Step([&] { cuts.QuoteOpen = Position(IfTail, "\""); });
      trap_.Step([&] { cuts.ColonPos = Position(IfTail, ":"); });
      trap_.Step([&] { cuts.ElsePos = Position(Upper(IfTail), "ELSE"); });
      if (trap_.Holds([&] { return cuts.QuoteOpen > 0; })) {
        trap_.Step([&] { cuts.QuoteClose = Position(IfTail, "\"", cuts.QuoteOpen + 1); });
      }
      // Only the first quoted text protects a colon or an ELSE.
      if (trap_.Holds([&] { return Inside(cuts, cuts.ColonPos); })) {
        trap_.Step([&] { cuts.ColonPos = Position(IfTail, ":", cuts.QuoteClose + 1); });
      }
      if (trap_.Holds([&] { return Inside(cuts, cuts.ElsePos); })) {
        trap_.Step([&] { cuts.ElsePos = Position(Upper(IfTail), "ELSE", cuts.QuoteClose); });
      }

      if (trap_.Holds([&] { return Upper(Left(IfTail, 4)) == "ELSE"; })) {
        ElseLine();
        continue;
      }
      if (trap_.Holds([&] { return cuts.ColonPos == 0 && cuts.ElsePos == 0; })) return;
      if (trap_.Holds([&] {
            return cuts.ColonPos > 0 && (cuts.ElsePos == 0 || cuts.ColonPos < cuts.ElsePos);
          })) {
        StatementLine(cuts.ColonPos, cuts.ColonPos + 1);
      } else {
        StatementLine(cuts.ElsePos, cuts.ElsePos);
      }
    }
  }

  void Close() {
    SetLastUnit(kContinueMarker);
    std::string piece;
    trap_.Step([&] { piece = Join(kPieceIndent, IfTail); });
    Emit(piece);
    KeepLeadLine();
    SetLastUnit(kCloseMarker);
    Emit("END IF");
    trap_.Step([&] { CloseLeadLine(lead_); });
  }

 private:
  static bool Inside(const Cuts& cuts, int position) {
    return cuts.QuoteOpen < position && position < cuts.QuoteClose;
  }

  // ELSE and the character after it on a line of their own, at a branch.
  void ElseLine() {
    std::string piece;
    trap_.Step([&] { piece = Left(IfTail, 5); });
    trap_.Step([&] { IfTail = Mid(IfTail, 6); });
    SetLastUnit(kBranchMarker);
    Emit(piece);
    SetLastUnit(kContinueMarker);
    KeepLeadLine();
  }

  // The text ahead of the cut, indented; the rest, from rest_from on and
  // without leading blanks, stays to be cut.
  void StatementLine(int cut, int rest_from) {
    std::string piece;
    trap_.Step([&] { piece = Join(kPieceIndent, Left(IfTail, cut - 1)); });
    trap_.Step([&] { IfTail = TrimLeft(Mid(IfTail, rest_from)); });
    SetLastUnit(kContinueMarker);
    Emit(piece);
    KeepLeadLine();
  }

  void Emit(std::string text) {
    trap_.Step([&] { EmitLine(program_, text); });
  }
  void SetLastUnit(std::string_view unit) {
    trap_.Step([&] { strata::SetLastUnit(lead_, unit); });
  }
  // A page break inside the expansion continues the rail from here.
  void KeepLeadLine() {
    trap_.Step([&] { program_.structure.OldLeadLine = lead_; });
  }

  Program& program_;
  StatementTrap& trap_;
  std::string& lead_;
  std::string IfHead;
  std::string IfTail;
};

}  // namespace

bool ExpandSingleIf(Program& program, StatementTrap& trap, const std::string& s) {
  int then_pos = 0;
  trap.Step([&] { then_pos = Position(Upper(s), "THEN"); });
  if (then_pos == 0) return false;

  Expansion expansion(program, trap);
  expansion.Prepare(s, then_pos);
  expansion.Passes();
  expansion.Close();
  return true;
}

}  // namespace strata
