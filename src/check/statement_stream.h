#pragma once
// A QuickBASIC program read as a stream of statements, the way the language
// itself reads it, for the check of cleaned copies. Lines and colons both
// end a statement; a single-line IF is read in its block form (its head,
// the statements of each branch, ELSE, and an END IF at the end of its
// line); NEXT with several counters is one NEXT per counter; a line number
// or a label at the start of a line is a label; blank lines and comment
// boxes are nothing. Every statement is kept in a canonical text: letter
// case and runs of blanks and tabs do not count outside strings, remarks
// and DATA, and count inside them.
//
// This reader knows nothing of the program's own splitter or layout: it
// exists to check them.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace strata {

enum class StatementKind {
  kLabel,      // a line number or a label; text is its name in capitals
  kStatement,  // any other statement; text is its canonical form
  kIf,         // the head of an IF block or of a single-line IF; text is the condition
  kElseIf,     // text is the condition
  kElse,
  kEndIf,   // END IF, also the one that ends a single-line IF
  kNext,    // one NEXT; text is its counter, empty for none
  kRemark,  // an apostrophe or REM remark; text as written, from ' or REM on
};

struct ProgramStatement {
  StatementKind kind = StatementKind::kStatement;
  std::string text;
  /// The number of the line it stands on, from 1.
  long line = 0;
  bool operator==(const ProgramStatement& other) const {
    return kind == other.kind && text == other.text;
  }
};

/// A short description for messages and test output ("IF A THEN", "NEXT I").
std::string Describe(const ProgramStatement& statement);

/// The statements of one line, appended to out, each with the line number
/// given. Pre: line holds no line end.
void ReadLineStatements(std::string_view line, long line_number,
                        std::vector<ProgramStatement>& out);

/// Gives the next line of a text without its line end; false at the end.
using LineReader = std::function<bool(std::string& line)>;

/// The statements of a whole text, one at a time, reading its lines only as
/// they are needed: at most the current line and the two after it (to tell
/// a comment box) are held.
class StatementStream {
 public:
  explicit StatementStream(LineReader reader);
  /// The next statement, or nothing at the end of the text.
  std::optional<ProgramStatement> Next();
  /// The number of the last line read so far.
  long lines_read() const { return lines_read_; }

 private:
  /// Reads lines into the look-ahead until it holds n or the text ends.
  void Fill(std::size_t n);

  struct NumberedLine {
    std::string text;
    long number;
  };
  LineReader reader_;
  bool at_end_ = false;
  long lines_read_ = 0;
  std::deque<NumberedLine> ahead_;
  std::vector<ProgramStatement> pending_;
  std::size_t next_pending_ = 0;
};

}  // namespace strata
