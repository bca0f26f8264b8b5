#include "intake/statement_splitter.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/text_rules.h"

namespace strata {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

std::string_view TrimBlanks(std::string_view s) {
  std::size_t first = s.find_first_not_of(' ');
  if (first == kNone) return {};
  std::size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

std::string_view TrimLeadingBlanks(std::string_view s) {
  std::size_t first = s.find_first_not_of(' ');
  return first == kNone ? std::string_view() : s.substr(first);
}

/// The text without its indentation: leading blanks and tabs.
std::string_view SkipIndent(std::string_view s) {
  std::size_t first = s.find_first_not_of(" \t");
  return first == kNone ? std::string_view() : s.substr(first);
}

/// True when the text begins with the word, letters a to z of the text
/// taken as capitals.
bool BeginsWithUpper(std::string_view s, std::string_view word) {
  if (s.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// True when the text begins with the IF statement, in any letter case:
/// IF not followed by a character that would make it a longer name (IFLAG,
/// IF%).
bool BeginsWithIfStatement(std::string_view s) {
  if (!BeginsWithUpper(s, "IF")) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return !IsLetter(c) && !(c >= '0' && c <= '9') && std::string_view(".%&!#$").find(c) == kNone;
}

/// True when the text begins with a REM remark, in any letter case.
bool BeginsWithRem(std::string_view s) {
  if (!BeginsWithUpper(s, "REM")) return false;
  if (s.size() == 3) return true;
  const char c = s[3];
  return !IsLetter(c) && !(c >= '0' && c <= '9') && std::string_view(".%&!#$").find(c) == kNone;
}

/// The words that make a whole statement by themselves. Before a colon at
/// the start of a line they are that statement; any other word there is a
/// line label, also a reserved word that needs more after it (a program
/// may use INSERT or UPDATE as a label where they are not reserved).
constexpr std::string_view kWholeStatements[] = {
    "BEEP",   "BEGINTRANS", "CHECKPOINT", "CLEAR",     "CLOSE",  "CLS",    "COMMITTRANS", "DATA",
    "DO",     "ELSE",       "END",        "ENDIF",     "FILES",  "LOCATE", "LOOP",        "LPRINT",
    "NEXT",   "PALETTE",    "PRINT",      "RANDOMIZE", "REM",    "RESET",  "RESTORE",     "RESUME",
    "RETURN", "ROLLBACK",   "RUN",        "SHELL",     "SLEEP",  "STACK",  "STOP",        "SYSTEM",
    "TROFF",  "TRON",       "VIEW",       "WEND",      "WINDOW", "WRITE",
};

/// True when the text is a QuickBASIC line label: a letter followed by
/// letters, digits and periods, and not a statement of its own.
bool IsLabelName(std::string_view name) {
  if (name.empty() || !IsLetter(name[0])) return false;
  for (char c : name) {
    if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '.') return false;
  }
  const std::string word = Upper(name);
  return std::find(std::begin(kWholeStatements), std::end(kWholeStatements), word) ==
         std::end(kWholeStatements);
}

}  // namespace

void SplitLine(std::string_view line, int16_t& CommentLineFlag, StatementSink& sink) {
  // statement: what goes to the sink; rest: the part still to be split.
  std::string statement(line);
  std::string rest_storage;
  std::string_view rest = TrimBlanks(line);

  // A block IF with a comment behind its THEN: the IF part, with the one
  // character after THEN, goes first; the comment stays as the rest. The
  // IF is recognised in capitals only.
  if (rest.starts_with("IF")) {
    std::size_t then = rest.find("THEN");
    std::size_t after_then = then == kNone ? 3 : then + 4;
    std::string_view comment = TrimLeadingBlanks(rest.substr(std::min(after_then, rest.size())));
    if (comment.starts_with('\'')) {
      statement.assign(rest.substr(0, std::min(after_then + 1, rest.size())));
      sink.Take(statement);
      rest = comment;
      statement.assign(rest);
    }
  }

  // A comment line, also one indented with tabs, is handed whole.
  if (SkipIndent(rest).starts_with('\'')) {
    CommentLineFlag = 1;
  } else {
    // A NEXT with several counters becomes one NEXT per counter. Commas
    // count wherever they stand.
    if (BeginsWithUpper(rest, "NEXT")) {
      std::string_view counters = rest;  // what follows the last cut
      bool cut = false;
      for (std::size_t comma; (comma = counters.find(',')) != kNone;
           counters.remove_prefix(comma + 1)) {
        statement.assign(cut ? "NEXT " : "");
        statement.append(counters.substr(0, comma));
        cut = true;
        sink.Take(statement);
      }
      if (cut) {
        rest_storage.assign("NEXT ");
        rest_storage.append(counters);
        rest = rest_storage;
      }
      statement.assign(rest);
    }

    // A line beginning with IF, also behind tabs, keeps its colons: a
    // single-line IF is expanded or listed whole by the structure engine,
    // the statements behind its THEN governed by it. Elsewhere every colon
    // outside a double-quoted string is a cut, up to an IF statement, which
    // keeps the rest of the line; from a double quote without its partner
    // on, no colon is. A remark (an apostrophe outside a string, or a REM
    // statement) runs to the end of the line: its colons are text, not
    // cuts, so that no word of a comment becomes a statement.
    if (!BeginsWithUpper(SkipIndent(rest), "IF") && rest.find(':') != kNone && rest.back() != ':' &&
        !BeginsWithRem(SkipIndent(rest))) {
      bool in_string = false;
      std::size_t piece = 0;  // where the piece being scanned begins
      for (std::size_t at = 0; at < rest.size(); ++at) {
        if (rest[at] == '"') {
          in_string = !in_string;
        } else if (rest[at] == '\'' && !in_string) {
          break;
        } else if (rest[at] == ':' && !in_string) {
          // A label at the start of the line is handed with its colon.
          bool label = piece == 0 && IsLabelName(rest.substr(0, at));
          statement.assign(rest.substr(piece, at - piece + (label ? 1 : 0)));
          piece = at + 1;
          sink.Take(statement);
          // The statements behind the THEN of an IF belong to it, and a
          // REM takes the rest of the line.
          const std::string_view next = SkipIndent(rest.substr(piece));
          if (BeginsWithIfStatement(next) || BeginsWithRem(next)) break;
        }
      }
      rest = rest.substr(piece);
      statement.assign(rest);
    }
  }

  // Blank lines and lines of one character vanish.
  if (rest.size() > 1) sink.Take(statement);
}

}  // namespace strata
