// Programs made up from a seed out of the pieces the reader tells apart
// (colons, single-line IFs with ELSE and IFs inside them, jumps, strings
// and remarks holding colons, THEN, ELSE and apostrophes, DATA, labels and
// line numbers, comment boxes and lines that look like their edges, END IF
// in other spellings, blank lines, every line end, Ctrl-Z), laid out again
// as a clean lays them out (every fourth by the menu's clean job itself,
// every eighth by the formatter's),
// and the copy then spoiled at random. Whatever
// the copy, the check must say what reading both texts whole says: the
// same program when their statements are the same one for one (a comment
// box is nothing), else the source line of the first statement that
// differs. The check passes over lines without reading them where it can;
// the texts are read whole here, line by line, with none of that.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "check/same_program.h"
#include "check/statement_stream.h"
#include "check/written_copy_check.h"
#include "console/condition.h"
#include "console/ports.h"
#include "host/stream_ports.h"
#include "intake/list_source.h"
#include "listing/keyword_table.h"
#include "program.h"
#include "support/corpus.h"
#include "support/memory_devices.h"

namespace strata {
namespace {

// ---------------------------------------------------------------------------
// The verdict of reading both texts whole.

/// The lines of a text as the program reads a file: CR LF, a lone CR and a
/// lone LF end a line, Ctrl-Z ends the text, NUL bytes are dropped.
std::vector<std::string> CutLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // bytes have come since the last line end
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\x1a') break;
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    open = true;
    if (c != '\0') line.push_back(c);
  }
  if (open) lines.push_back(line);
  return lines;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

/// An apostrophe, then a corner, bars and the other corner, all in code
/// page 437 or all in UTF-8, and blanks around.
bool IsEdge(std::string_view line, char left, char right, std::string_view utf8_left,
            std::string_view utf8_right) {
  line = Trimmed(line);
  if (line.empty() || line[0] != '\'') return false;
  line.remove_prefix(1);
  if (line.size() >= 2 && line.front() == left && line.back() == right &&
      std::all_of(line.begin() + 1, line.end() - 1, [](char c) { return c == '\xCD'; })) {
    return true;
  }
  if (!line.starts_with(utf8_left)) return false;
  line.remove_prefix(utf8_left.size());
  if (!line.ends_with(utf8_right)) return false;
  line.remove_suffix(utf8_right.size());
  for (; !line.empty(); line.remove_prefix(3)) {
    if (!line.starts_with("\u2550")) return false;
  }
  return true;
}
bool IsTop(std::string_view line) { return IsEdge(line, '\xC9', '\xBB', "\u2554", "\u2557"); }
bool IsBottom(std::string_view line) { return IsEdge(line, '\xC8', '\xBC', "\u255A", "\u255D"); }
bool IsWholeLineRemark(std::string_view line) {
  line = Trimmed(line);
  return !line.empty() && line[0] == '\'';
}

/// Every statement of a text, each line read on its own; a top edge, a
/// whole-line remark and a bottom edge in a row are a comment box, which
/// is nothing.
std::vector<ProgramStatement> AllStatements(const std::vector<std::string>& lines) {
  std::vector<ProgramStatement> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsTop(lines[i]) && i + 2 < lines.size() && IsWholeLineRemark(lines[i + 1]) &&
        IsBottom(lines[i + 2])) {
      i += 2;
      continue;
    }
    ReadLineStatements(lines[i], static_cast<long>(i) + 1, out);
  }
  return out;
}

SameProgramVerdict ReadWhole(std::string_view source, std::string_view copy) {
  const std::vector<std::string> source_lines = CutLines(source);
  const std::vector<ProgramStatement> a = AllStatements(source_lines);
  const std::vector<ProgramStatement> b = AllStatements(CutLines(copy));
  for (std::size_t i = 0;; ++i) {
    if (i == a.size() && i == b.size()) return {};
    if (i < a.size() && i < b.size() && a[i] == b[i]) continue;
    SameProgramVerdict verdict;
    verdict.same = false;
    verdict.source_line =
        i < a.size() ? a[i].line : std::max(1L, static_cast<long>(source_lines.size()));
    return verdict;
  }
}

// ---------------------------------------------------------------------------
// Programs and their copies.

using Rng = std::mt19937;

int Pick(Rng& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
bool Chance(Rng& rng, int percent) { return Pick(rng, 100) < percent; }
template <class T>
const T& OneOf(Rng& rng, const std::vector<T>& choices) {
  return choices[static_cast<std::size_t>(Pick(rng, static_cast<int>(choices.size())))];
}

/// A statement that opens no single-line IF, as the source has it. Those
/// marked `last` take the rest of their line (a remark, a string left
/// open); those marked `as_written` keep their letter case in the copy.
struct Piece {
  std::string text;
  bool last = false;
  bool as_written = false;
  /// Read as the same statement in a branch of a single-line IF.
  bool in_branch = true;
};

const std::vector<Piece>& Pieces() {
  static const std::vector<Piece> pieces = {
      {"PRINT \"a:b\"; X"},
      {"x = 1"},
      {"X  =\t1"},
      {"x$ = \"THEN: ELSE\""},
      {"PRINT \"it's: 'no' REM\""},
      {"GOTO 10"},
      {"goto Start"},
      {"GOSUB Start"},
      {"CLS"},
      {"BEEP"},
      {"?"},
      {"A B"},
      {"REMARK = 2"},
      {"NEXTX = 1"},
      {"IFLAG = 1"},
      {"ENDIF"},
      {"IF X"},
      {"IF ELSE", false, false, false},
      {"NEXT"},
      {"NEXT I, J"},
      {"next i"},
      {"END IF", false, false, false},
      {"end  if", false, false, false},
      {"End\tIf", false, false, false},
      {"ELSE", false, false, false},
      {"else", false, false, false},
      {"ELSEIF a THEN", false, false, false},
      {"IF A THEN", true, false, false},
      {"if a$ = \"THEN\" then", true, false, false},
      {"FOR I = 1 TO 3"},
      {"SELECT CASE K"},
      {"CASE ELSE", false, false, false},
      {"CASE 9"},
      {"25", false, false, false},
      {"25 PRINT", false, false, false},
      {".5"},
      {"\x0cX = 1"},
      {"\x1b IF A THEN B"},
      {"PRINT \"\xC9\xCD\xBB\""},
      {"DATA don't, \"x:y\", ELSE", false, true, false},
      {"data Abc", false, true},
      {"REM a: b ELSE c", true, true},
      {"rem", true, true},
      {"' it's: ELSE THEN", true, true},
      {"'", true, true},
      {"'\xC9\xCD\xCD\xBB", true, true},
      {"PRINT \"open: ELSE  ", true, true},
      {"IF A THEN 'c", true, true, false},
  };
  return pieces;
}

/// A statement of a source line: a piece, or a single-line IF with its
/// branches (a branch of digits alone is a jump).
struct Statement {
  bool is_if = false;
  std::string text;  // a piece's, or an IF's condition
  bool last = false;
  bool as_written = false;
  bool head_goto = false;  // IF c GOTO n, n in `jump`
  std::string jump;        // THEN n or GOTO n
  std::vector<Statement> then_branch;
  bool has_else = false;
  std::string else_jump;  // ELSE n
  std::vector<Statement> else_branch;
};

/// One line of the source, and what it says in words the copy writes.
struct SourceLine {
  std::string whole;  // a line written as it is (blank, a box's edge), when set
  bool is_whole = false;
  std::string label;  // "Start:" or "10"
  std::vector<Statement> statements;
  /// A comment box of three lines, as a copy cleaned before has them.
  std::vector<std::string> box;
};

class Maker {
 public:
  explicit Maker(uint32_t seed) : rng_(seed) {}
  Rng& rng() { return rng_; }

  Statement PieceStatement(bool may_be_last, bool in_branch = false) {
    for (;;) {
      const Piece& piece = OneOf(rng_, Pieces());
      if ((piece.last && !may_be_last) || (in_branch && !piece.in_branch)) continue;
      Statement s;
      s.text = piece.text;
      s.last = piece.last;
      s.as_written = piece.as_written;
      return s;
    }
  }

  std::vector<Statement> Branch(int depth, bool may_end_line) {
    std::vector<Statement> branch;
    const int n = 1 + Pick(rng_, 3);
    for (int i = 0; i < n; ++i) {
      const bool at_end = i + 1 == n && may_end_line;
      if (at_end && depth < 2 && Chance(rng_, 20)) {
        branch.push_back(SingleIf(depth + 1));
      } else {
        branch.push_back(PieceStatement(at_end && Chance(rng_, 50), true));
      }
      if (branch.back().last || branch.back().is_if) break;
    }
    return branch;
  }

  Statement SingleIf(int depth) {
    Statement s;
    s.is_if = true;
    s.text = OneOf<std::string>(rng_, {"A", "a$ = \"THEN\"", "(B)", "X > 1", "ATHENS = 1",
                                       "\"ELSE:\" = x$", "x  <>  y", "IF$"});
    if (Chance(rng_, 15)) {
      s.head_goto = true;
      s.jump = OneOf<std::string>(rng_, {"10", "Start"});
    } else if (Chance(rng_, 15)) {
      s.jump = "20";
    } else {
      s.then_branch = Branch(depth, true);
    }
    const bool then_takes_the_line =
        !s.then_branch.empty() && (s.then_branch.back().last || s.then_branch.back().is_if);
    // An ELSE behind an IF inside the branch would be that IF's.
    if (!then_takes_the_line && Chance(rng_, 45)) {
      s.has_else = true;
      if (Chance(rng_, 20)) {
        s.else_jump = "30";
      } else {
        s.else_branch = Branch(depth, true);
      }
    }
    return s;
  }

  SourceLine Line() {
    SourceLine line;
    const int roll = Pick(rng_, 100);
    if (roll < 5) {
      line.box = Chance(rng_, 50) ? std::vector<std::string>{"'\xC9\xCD\xBB", "'\xBA old \xBA",
                                                              "'\xC8\xCD\xBC"}
                                  : std::vector<std::string>{"  '\u2554\u2550\u2557",
                                                              "  '\u2551 old \u2551",
                                                              "  '\u255A\u2550\u255D"};
      return line;
    }
    if (roll < 12) {
      line.is_whole = true;
      line.whole = OneOf<std::string>(
          rng_, {"", "   ", "\t", " ' \xC9\xCD\xCD\xBB", "'\xBA box \xBA", "'\xC8\xCD\xCD\xBC ",
                 "'\u2554\u2550\u2557", "'\u2551 box \u2551", "'\u255A\u2550\u255D",
                 "'\u250C\u2500\u2510", "'\u2502 box \u2502", "'\u2514\u2500\u2518",
                 "'\xDA\xC4\xBF", "'\xC0\xC4\xD9", "'\xC9\xBB", "'\xC9x\xBB", "'\u2554x\u2557"});
      return line;
    }
    if (roll < 22) {
      line.label = OneOf<std::string>(rng_, {"Start:", "again:", "10", "20", "ELSEWHERE:"});
      if (Chance(rng_, 30)) return line;
    }
    const int n = 1 + Pick(rng_, 4);
    for (int i = 0; i < n; ++i) {
      if (i + 1 == n && Chance(rng_, 35)) {
        line.statements.push_back(SingleIf(0));
      } else {
        line.statements.push_back(PieceStatement(i + 1 == n));
      }
      if (line.statements.back().last) break;
    }
    return line;
  }

  // -- the source, as written by hand --

  std::string Gap() { return OneOf<std::string>(rng_, {" ", " ", "  ", "\t", ""}); }
  std::string Word(std::string_view word) {
    std::string out(word);
    if (Chance(rng_, 30)) {
      for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return out;
  }

  std::string Written(const std::vector<Statement>& statements) {
    std::string out;
    for (std::size_t i = 0; i < statements.size(); ++i) {
      if (i > 0) out += Gap() + ":" + Gap();
      out += Written(statements[i]);
    }
    return out;
  }
  std::string Written(const Statement& s) {
    if (!s.is_if) return s.text;
    std::string out = Word("IF") + " " + s.text + " ";
    if (s.head_goto) return out + Word("GOTO") + " " + s.jump + (s.has_else ? ElseWritten(s) : "");
    out += Word("THEN") + OneOf<std::string>(rng_, {" ", "  ", "\t"});
    out += s.jump.empty() ? Written(s.then_branch) : s.jump;
    if (s.has_else) out += ElseWritten(s);
    return out;
  }
  std::string ElseWritten(const Statement& s) {
    return " " + Word("ELSE") + " " + (s.else_jump.empty() ? Written(s.else_branch) : s.else_jump);
  }

  std::string WrittenLine(const SourceLine& line) {
    if (line.is_whole) return line.whole;
    std::string out = OneOf<std::string>(rng_, {"", "", "  ", "\t"});
    if (!line.label.empty()) out += line.label + (line.statements.empty() ? "" : " ");
    return out + Written(line.statements);
  }

  // -- the copy, laid out as a clean lays it out --

  std::string Indent(int depth) { return std::string(static_cast<std::size_t>(depth) * 5, ' '); }
  /// Letters outside strings in capitals, unless the statement keeps them.
  static std::string Capitals(const Statement& s) {
    std::string out = s.text;
    if (s.as_written) return out;
    bool in_string = false;
    for (char& c : out) {
      if (c == '"') in_string = !in_string;
      if (!in_string && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }

  void LaidOut(const std::vector<Statement>& statements, int depth, std::vector<std::string>& out) {
    for (const Statement& s : statements) LaidOut(s, depth, out);
  }
  void LaidOut(const Statement& s, int depth, std::vector<std::string>& out) {
    if (!s.is_if) {
      out.push_back(Indent(depth) + Capitals(s));
      return;
    }
    out.push_back(Indent(depth) + "IF " + s.text + " THEN");
    if (!s.jump.empty()) {
      out.push_back(Indent(depth + 1) + "GOTO " + s.jump);
    } else {
      LaidOut(s.then_branch, depth + 1, out);
    }
    if (s.has_else) {
      out.push_back(Indent(depth) + "ELSE");
      if (!s.else_jump.empty()) {
        out.push_back(Indent(depth + 1) + "GOTO " + s.else_jump);
      } else {
        LaidOut(s.else_branch, depth + 1, out);
      }
    }
    out.push_back(Indent(depth) + "END IF");
  }

  void LaidOutLine(const SourceLine& line, std::vector<std::string>& out) {
    if (line.is_whole) {
      // Blank lines may go; lines of boxes stay as they are.
      if (!Trimmed(line.whole).empty() || Chance(rng_, 50)) out.push_back(std::string(Trimmed(line.whole)));
      return;
    }
    const int depth = Pick(rng_, 3);
    if (!line.label.empty()) out.push_back(line.label);
    if (Chance(rng_, 10)) {
      // Now and then a line is left as it was.
      out.push_back(Indent(depth) + Written(line.statements));
      return;
    }
    for (std::size_t i = 0; i < line.statements.size(); ++i) {
      const Statement& s = line.statements[i];
      // Digits at the start of a line would be a line number: a statement
      // that starts with them stays behind the one before it.
      if (i > 0 && !s.is_if && s.text[0] >= '0' && s.text[0] <= '9') {
        out.back() += ": " + s.text;
      } else {
        LaidOut(s, depth, out);
      }
    }
    if (Chance(rng_, 15)) {
      // A comment box above a block, as the clean with comments writes it.
      const bool utf8 = Chance(rng_, 50);
      const std::size_t at = out.size() - std::min<std::size_t>(out.size(), 1);
      const std::vector<std::string> box =
          utf8 ? std::vector<std::string>{"'\u2554\u2550\u2550\u2557", "'\u2551 note \u2551",
                                          "'\u255A\u2550\u2550\u255D"}
               : std::vector<std::string>{"'\xC9\xCD\xCD\xBB", "'\xBA note \xBA",
                                          "'\xC8\xCD\xCD\xBC"};
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), box.begin(), box.end());
    }
  }

  // -- spoiling the copy --

  void Spoil(std::vector<std::string>& lines) {
    if (lines.empty()) {
      lines.push_back("BEEP");
      return;
    }
    const std::size_t at = static_cast<std::size_t>(Pick(rng_, static_cast<int>(lines.size())));
    std::string& line = lines[at];
    switch (Pick(rng_, 13)) {
      case 0:
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      case 1:
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
        break;
      case 2:
        if (at + 1 < lines.size()) std::swap(lines[at], lines[at + 1]);
        break;
      case 3: {
        // A byte changed, added or taken away.
        const std::string bytes = std::string("aZ:\"' 1\t\xCD\xBB\x1a\r\n", 14) + std::string(1, '\0');
        const char b = bytes[static_cast<std::size_t>(Pick(rng_, static_cast<int>(bytes.size())))];
        const std::size_t p = static_cast<std::size_t>(Pick(rng_, static_cast<int>(line.size()) + 1));
        const int how = Pick(rng_, 3);
        if (how == 0 && p < line.size()) {
          line[p] = b;
        } else if (how == 1 && p < line.size()) {
          line.erase(p, 1);
        } else {
          line.insert(p, 1, b);
        }
        break;
      }
      case 4:
        if (at + 1 < lines.size()) {
          line += ": " + std::string(Trimmed(lines[at + 1]));
          lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1);
        }
        break;
      case 5: {
        // Cut at a colon, wherever it stands (in a string too).
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
          std::string rest = line.substr(colon + 1);
          line.erase(colon);
          lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1, rest);
        }
        break;
      }
      case 6:
        line = OneOf<std::string>(rng_, {"'\xC9\xCD\xBB", "'\xC8\xCD\xBC", "'\u2554\u2550\u2557",
                                          "'\u255A\u2550\u255D", "  '\xC9\xBB  "});
        break;
      case 7: {
        // An ELSE or an END IF lost.
        for (std::size_t k = 0; k < lines.size(); ++k) {
          const std::string_view t = Trimmed(lines[(at + k) % lines.size()]);
          if (t == "ELSE" || t == "END IF") {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>((at + k) % lines.size()));
            break;
          }
        }
        break;
      }
      case 8:
        // A box put in (nothing), or the lines of one that is no box.
        if (Chance(rng_, 50)) {
          lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                       {"'\xC9\xCD\xBB", "' x", "'\xC8\xCD\xBC"});
        } else {
          lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                       {"'\u2554\u2550\u2557", "X = 1", "'\u255A\u2550\u255D"});
        }
        break;
      case 9:
        line = std::string(Trimmed(line)) + " ";
        break;
      case 10:
        line.insert(0, "\t");
        break;
      case 11: {
        // A line made a remark, or a remark's apostrophe taken away.
        const std::size_t start = line.find_first_not_of(" \t");
        if (start != std::string::npos && line[start] == '\'') {
          line.erase(start, 1);
        } else {
          line.insert(start == std::string::npos ? 0 : start, "'");
        }
        break;
      }
      default: {
        // Letter case changed somewhere.
        for (char& c : line) {
          if (c >= 'a' && c <= 'z' && Chance(rng_, 50)) c = static_cast<char>(c - 'a' + 'A');
          else if (c >= 'A' && c <= 'Z' && Chance(rng_, 20)) c = static_cast<char>(c - 'A' + 'a');
        }
        break;
      }
    }
  }

 private:
  Rng rng_;
};

std::string JoinLines(const std::vector<std::string>& lines, Rng& rng, bool mixed) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += mixed ? OneOf<std::string>(rng, {"\r\n", "\r\n", "\n", "\r"}) : std::string("\r\n");
  }
  return out;
}

struct Pair {
  std::string source;
  std::string copy;
};

/// The copy a clean job of the menu (3 with comment boxes, 4 without)
/// saves of the source, if it saves one.
std::optional<std::string> CleanedByTheProgram(const std::string& source, int mode) {
  testing::Rig rig;
  Program& program = rig.program;
  FillKeywordTable(program.keywords);
  program.modes.RunMode = static_cast<int16_t>(mode);
  program.modes.PrinterFlag = 0;
  program.modes.CleanFlag = 1;
  program.modes.CommentFlag = mode == 3 ? 1 : 0;
  rig.files.Store("P.BAS", source);
  rig.keys.Type("P\r");
  rig.keys.Type(std::string(source.size() + 8, 'x'));
  try {
    ListSource(program);
  } catch (const Failure&) {
    return std::nullopt;
  } catch (const testing::OutOfKeys&) {
    return std::nullopt;
  }
  return rig.files.Load("P.NEW");
}

/// The formatter's copy of the source: the clean job's (3 or 4) with the
/// blank lines kept and LF line ends, if the run finishes with one.
std::optional<std::string> FormattedByTheProgram(const std::string& source, int mode) {
  testing::Rig rig;
  Program& program = rig.program;
  FillKeywordTable(program.keywords);
  program.modes.RunMode = static_cast<int16_t>(mode);
  program.modes.CleanFlag = 1;
  program.modes.CommentFlag = mode == 3 ? 1 : 0;
  rig.files.Store("P.BAS", source);
  rig.keys.Type(std::string(source.size() + 8, 'x'));
  std::string copy;
  RunRequest request;
  request.source_name = "P.BAS";
  request.clean_output = std::make_unique<MemoryOutputFile>(copy);
  request.keep_blank_lines = true;
  request.lf_line_ends = true;
  try {
    const RunOutcome outcome = ListFile(program, std::move(request));
    if (!outcome.finished || !outcome.clean_failure.empty()) return std::nullopt;
  } catch (const Failure&) {
    return std::nullopt;
  } catch (const testing::OutOfKeys&) {
    return std::nullopt;
  }
  return copy;
}

/// The source and its copy made from a seed. Some pairs are led by many
/// lines alike, so that the check of the written copy runs on its thread.
Pair MakePair(uint32_t seed) {
  Maker maker(seed);
  Rng& rng = maker.rng();
  std::vector<SourceLine> lines;
  const int n = 1 + Pick(rng, 14);
  for (int i = 0; i < n; ++i) lines.push_back(maker.Line());
  std::vector<std::string> source_lines, copy_lines;
  if (Chance(rng, 6)) {
    for (int i = 0; i < 6000; ++i) {
      source_lines.push_back("X = " + std::to_string(i) + ": PRINT X");
      copy_lines.push_back("X = " + std::to_string(i));
      copy_lines.push_back("PRINT X");
    }
  }
  for (const SourceLine& line : lines) {
    if (!line.box.empty()) {
      source_lines.insert(source_lines.end(), line.box.begin(), line.box.end());
      copy_lines.insert(copy_lines.end(), line.box.begin(), line.box.end());
      continue;
    }
    source_lines.push_back(maker.WrittenLine(line));
    maker.LaidOutLine(line, copy_lines);
  }
  Pair pair;
  pair.source = JoinLines(source_lines, rng, true);
  if (Chance(rng, 8)) pair.source += OneOf<std::string>(rng, {"\x1a", "\x1a\r\n", "\x1aGOTO 10\r\n"});
  // Every fourth copy is the program's own, made by a clean job, and every
  // eighth the formatter's.
  if (seed % 4 == 0 || seed % 8 == 2) {
    const int mode = 3 + Pick(rng, 2);
    if (const std::optional<std::string> cleaned = seed % 4 == 0
                                                       ? CleanedByTheProgram(pair.source, mode)
                                                       : FormattedByTheProgram(pair.source, mode)) {
      copy_lines = CutLines(*cleaned);
    }
  }
  for (int k = Pick(rng, 4) - 1; k > 0; --k) maker.Spoil(copy_lines);
  pair.copy = JoinLines(copy_lines, rng, Chance(rng, 20));
  if (Chance(rng, 3)) pair.copy += "\x1a" "BEEP";
  return pair;
}

/// A text read in pieces of sizes from the seed.
class PiecemealInput final : public InputFile {
 public:
  PiecemealInput(std::string text, uint32_t seed) : text_(std::move(text)), rng_(seed) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t most = std::size_t{1} << Pick(rng_, 17);
    const std::size_t n = std::min({size, text_.size() - next_, 1 + most});
    std::copy_n(text_.data() + next_, n, buffer);
    next_ += n;
    return n;
  }

 private:
  std::string text_;
  std::size_t next_ = 0;
  Rng rng_;
};

std::string Shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n\n";
    } else if (u < 32 || u >= 127) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

/// Whether the check, and the check of the copy as written (in writes of
/// sizes from the seed, the source read in pieces), say what reading both
/// texts whole says; a failure is reported (the texts shown in part).
bool JudgedAsReadWhole(const Pair& pair, uint32_t seed, const SameProgramVerdict& expected) {
  const SameProgramVerdict whole = CompareProgramTexts(pair.source, pair.copy);
  WrittenCopyCheck check(std::make_unique<PiecemealInput>(pair.source, seed));
  Rng rng(seed);
  for (std::size_t at = 0; at < pair.copy.size();) {
    const std::size_t n = 1 + (std::size_t{1} << Pick(rng, 18)) % (pair.copy.size() - at);
    check.Take(std::string_view(pair.copy).substr(at, n));
    at += n;
  }
  const SameProgramVerdict written = check.Verdict();
  const bool right = whole.same == expected.same && written.same == expected.same &&
                     (expected.same || (whole.source_line == expected.source_line &&
                                        written.source_line == expected.source_line &&
                                        written.detail == whole.detail));
  if (right) return true;
  ADD_FAILURE() << "seed " << seed << ": read whole "
                << (expected.same ? "same" : "line " + std::to_string(expected.source_line))
                << ", the check " << (whole.same ? "same" : "line " + std::to_string(whole.source_line))
                << " (" << whole.detail << "), as written "
                << (written.same ? "same" : "line " + std::to_string(written.source_line))
                << "\nsource:\n" << Shown(pair.source).substr(0, 3000) << "\ncopy:\n"
                << Shown(pair.copy).substr(0, 3000);
  return false;
}

TEST(SameProgramProperty, TheCheckSaysWhatReadingBothTextsWholeSays) {
  int failures = 0;
  int same = 0;
  for (uint32_t seed = 1; seed <= 4000 && failures < 5; ++seed) {
    const Pair pair = MakePair(seed);
    const SameProgramVerdict expected = ReadWhole(pair.source, pair.copy);
    if (expected.same) ++same;
    if (!JudgedAsReadWhole(pair, seed, expected)) ++failures;
  }
  // The pairs are not all alike: many are the same program, many are not.
  EXPECT_GT(same, 800);
  EXPECT_LT(same, 3200);
}

TEST(SameProgramProperty, RealProgramsCleanedAndSpoiledAreJudgedAsReadWhole) {
  // The corpus's programs cleaned by both clean jobs: each copy as saved
  // (the same program), then spoiled a few times over.
  STRATA_NEEDS_CORPUS();
  int failures = 0;
  int copies = 0;
  uint32_t seed = 100000;
  for (const std::string& file : testing::CorpusTextFiles()) {
    const std::string source = testing::ReadHostFile(testing::CorpusPath(file));
    for (int mode : {3, 4}) {
      const std::optional<std::string> cleaned = CleanedByTheProgram(source, mode);
      if (!cleaned) continue;
      ++copies;
      SCOPED_TRACE(file + ", job " + std::to_string(mode));
      for (int k = 0; k < 6 && failures < 5; ++k) {
        Maker maker(++seed);
        std::vector<std::string> lines = CutLines(*cleaned);
        for (int spoils = k == 0 ? 0 : 1 + Pick(maker.rng(), 2); spoils > 0; --spoils) {
          maker.Spoil(lines);
        }
        const Pair pair{source, k == 0 ? *cleaned : JoinLines(lines, maker.rng(), false)};
        const SameProgramVerdict expected = ReadWhole(pair.source, pair.copy);
        if (k == 0) {
          EXPECT_TRUE(expected.same) << "the copy as saved";
        }
        if (!JudgedAsReadWhole(pair, seed, expected)) ++failures;
      }
    }
  }
  EXPECT_GT(copies, 100);
}

}  // namespace
}  // namespace strata
