#include "intake/statement_splitter.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/text_rules.h"
#include "listing/keyword_table.h"
#include "program.h"
#include "structure/layout_statement.h"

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

/// The position of the colon at which the rest of the line is cut next,
/// or kNone. Colons inside a double-quoted string are passed over; from an
/// unclosed double quote on, no colon is a cut.
std::size_t NextCut(std::string_view rest) {
  std::size_t start = 0;
  for (;;) {
    std::size_t colon = rest.find(':', start);
    if (colon == kNone) return kNone;
    std::size_t open = rest.find('"', start);
    if (open == kNone || colon < open) return colon;
    std::size_t close = rest.find('"', open + 1);
    if (close == kNone) return kNone;
    // The colon stands inside this string or after it: go on behind it.
    start = close + 1;
  }
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// True when the text is a QuickBASIC line label: a letter followed by
/// letters, digits and periods, and not a reserved word.
bool IsLabelName(std::string_view name, const KeywordTable& keywords) {
  if (name.empty() || !IsLetter(name[0])) return false;
  for (char c : name) {
    if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '.') return false;
  }
  return !IsKeyword(keywords, Upper(name));
}

}  // namespace

void SplitLine(std::string_view line, const KeywordTable& keywords, int16_t& CommentLineFlag,
               StatementSink& sink) {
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

  if (rest.starts_with('\'')) {
    CommentLineFlag = 1;
  } else {
    // A NEXT with several counters becomes one NEXT per counter. Commas
    // count wherever they stand.
    while (BeginsWithUpper(rest, "NEXT")) {
      std::size_t comma = rest.find(',');
      if (comma == kNone) {
        statement.assign(rest);
        break;
      }
      statement.assign(rest.substr(0, comma));
      std::string next_rest = "NEXT ";
      next_rest.append(rest.substr(comma + 1));
      rest_storage.swap(next_rest);
      rest = rest_storage;
      sink.Take(statement);
    }

    // A line beginning with IF keeps its colons: a single-line IF is
    // expanded whole by the structure engine.
    if (!BeginsWithUpper(rest, "IF") && rest.find(':') != kNone && rest.back() != ':') {
      bool first_piece = true;
      for (std::size_t cut = NextCut(rest); cut != kNone; cut = NextCut(rest)) {
        // A label at the start of the line is handed with its colon.
        bool label = first_piece && IsLabelName(rest.substr(0, cut), keywords);
        first_piece = false;
        statement.assign(rest.substr(0, label ? cut + 1 : cut));
        rest = rest.substr(cut + 1);
        sink.Take(statement);
      }
      statement.assign(rest);
    }
  }

  // Blank lines and lines of one character vanish.
  if (rest.size() > 1) sink.Take(statement);
}

namespace {

class LayoutSink : public StatementSink {
 public:
  explicit LayoutSink(Program& program) : program_(program) {}
  void Take(std::string& StatementText) override { LayoutStatement(program_, StatementText); }

 private:
  Program& program_;
};

}  // namespace

void SplitStatements(Program& program, const std::string& line) {
  LayoutSink sink(program);
  SplitLine(line, program.keywords, program.intake.CommentLineFlag, sink);
}

}  // namespace strata
