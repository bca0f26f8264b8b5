#include "structure/single_if_expansion.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_rules.h"
#include "listing/emit_line.h"
#include "program.h"
#include "structure/comment_boxes.h"
#include "structure/lead_line.h"
#include "console/condition.h"
#include "traps/statement_trap.h"

namespace strata {
namespace {

constexpr std::string_view kPieceIndent = "     ";
constexpr std::string_view kElse = "ELSE";

// The positions of one pass, counted from 1 in the current IfTail.
struct Cuts {
  int ColonPos = 0;
  int ElsePos = 0;
};

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_';
}

/// True when the text at offset `at` is the word in capitals, its letters
/// taken in any case.
bool WordAt(std::string_view s, std::size_t at, std::string_view word) {
  if (at + word.size() > s.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = s[at + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  if (at > 0 && IsNameCharacter(s[at - 1])) return false;
  return at + word.size() == s.size() || !IsNameCharacter(s[at + word.size()]);
}

/// True when the text begins with a REM remark.
bool BeginsWithRem(std::string_view s) { return WordAt(s, 0, "REM"); }

// Which offsets of the statement are text rather than statements: those
// inside a double-quoted string, and everything from an apostrophe outside
// a string on (a remark). A colon or an ELSE there cuts nothing, so no
// string is broken and no word of a comment becomes a statement.
std::vector<bool> TextOffsets(std::string_view s) {
  std::vector<bool> text(s.size(), false);
  bool in_string = false;
  for (std::size_t at = 0; at < s.size(); ++at) {
    if (s[at] == '"') {
      in_string = !in_string;
      text[at] = true;
    } else if (s[at] == '\'' && !in_string) {
      std::fill(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), true);
      break;
    } else {
      text[at] = in_string;
    }
  }
  return text;
}

// For every offset of the statement, the offset of the next offset at or
// after it where the searched thing stands (the statement's length when
// there is none). IfTail only ever loses characters at its front, so one
// table per searched thing answers every search of every pass at once, and
// a long single-line IF costs time in proportion to its length.
class NextOccurrence {
 public:
  template <class Stands>
  NextOccurrence(std::size_t length, Stands stands_at)
      : next_(length + 1, static_cast<int>(length)) {
    for (int at = static_cast<int>(length) - 1; at >= 0; --at) {
      next_[at] = stands_at(static_cast<std::size_t>(at)) ? at : next_[at + 1];
    }
  }

  /// Like Position over the text from offset `from_offset` on: the position
  /// (from 1 in that text) of the first occurrence at or after its position
  /// p, 0 when there is none.
  int In(int from_offset, int p) const {
    if (p < 1) Raise(Condition::kIllegalFunctionCall);
    const int at = from_offset + p - 1;
    if (at >= Length() || next_[at] == Length()) return 0;
    return next_[at] - from_offset + 1;
  }

 private:
  static int Length(std::string_view s) { return static_cast<int>(s.size()); }
  int Length() const { return static_cast<int>(next_.size()) - 1; }
  std::vector<int> next_;
};

class Expansion {
 public:
  Expansion(Program& program, StatementTrap& trap, const std::string& s)
      : program_(program),
        trap_(trap),
        lead_(program.structure.LeadLine),
        s_(s),
        text_(TextOffsets(s)),
        colons_(s.size(), [&](std::size_t at) { return s[at] == ':' && !text_[at]; }),
        elses_(s.size(), [&](std::size_t at) { return IsElseWord(at); }) {}

  void Prepare(int then_pos) {
    trap_.Step([&] { IfHead = Left(s_, then_pos + 3); });
    trap_.Step([&] { IfTail = Rest(std::string_view(s_), then_pos + 5); });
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
      // The next colon and the next ELSE outside strings and remarks; a REM
      // at the start of the rest keeps the whole rest as its remark.
      Cuts cuts;
      if (trap_.Holds([&] { return !BeginsWithRem(IfTail); })) {
        trap_.Step([&] { cuts.ColonPos = colons_.In(TailOffset(), 1); });
        trap_.Step([&] { cuts.ElsePos = elses_.In(TailOffset(), 1); });
      }

      if (trap_.Holds([&] { return elses_.In(TailOffset(), 1) == 1; })) {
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
  // ELSE as a word of its own (in any letter case) outside strings and
  // remarks: not the ELSE inside a name such as MODELSET.
  bool IsElseWord(std::size_t at) const { return !text_[at] && WordAt(s_, at, kElse); }

  // The text from position p on (empty when p is past its end), as a view:
  // cutting IfTail copies nothing.
  static std::string_view Rest(std::string_view text, int p) {
    if (p < 1) Raise(Condition::kIllegalFunctionCall);
    return static_cast<std::size_t>(p) > text.size() ? std::string_view() : text.substr(p - 1);
  }

  // Where IfTail starts in the statement.
  int TailOffset() const { return static_cast<int>(s_.size() - IfTail.size()); }

  // ELSE and the character after it on a line of their own, at a branch.
  void ElseLine() {
    std::string piece;
    trap_.Step([&] { piece = Left(IfTail, 5); });
    trap_.Step([&] { IfTail = Rest(IfTail, 6); });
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
    trap_.Step([&] {
      std::string_view rest = Rest(IfTail, rest_from);
      IfTail = rest.substr(LeadingBlanks(rest));
    });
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
  const std::string& s_;
  const std::vector<bool> text_;  // offsets inside strings and remarks
  const NextOccurrence colons_;
  const NextOccurrence elses_;
  std::string IfHead;
  /// What is still to be cut: always the end of the statement.
  std::string_view IfTail;
};

}  // namespace

bool ExpandSingleIf(Program& program, StatementTrap& trap, const std::string& s) {
  int then_pos = 0;
  trap.Step([&] { then_pos = Position(Upper(s), "THEN"); });
  if (then_pos == 0) return false;

  Expansion expansion(program, trap, s);
  expansion.Prepare(then_pos);
  expansion.Passes();
  expansion.Close();
  return true;
}

}  // namespace strata
