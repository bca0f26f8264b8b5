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

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace strata {

class FileTable;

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

/// How a statement's canonical text is made from the bytes it was read
/// from: in canonical form (see above) or as written.
enum class TextForm : unsigned char { kCanonical, kAsWritten };

/// A statement as read, its canonical text not made: that text is `prefix`
/// followed by `code` in the form given. The code lies in the line it was
/// read from (for the canonical form without the blanks at its ends that
/// the form drops); the prefix is a constant ("GOTO ", "DATA ", "'").
struct StatementRead {
  StatementKind kind = StatementKind::kStatement;
  TextForm form = TextForm::kCanonical;
  std::string_view prefix;
  std::string_view code;
  /// The number of the line it stands on, from 1.
  long line = 0;
};

/// A single-line IF open on the line being read: whether its ELSE has come.
struct OpenSingleIf {
  bool in_else = false;
};

/// The canonical text of a statement read, made in `text`.
void MakeText(const StatementRead& statement, std::string& text);

/// The statement read with its canonical text.
ProgramStatement Written(const StatementRead& statement);

/// Whether two statements read are the same statement: of one kind with
/// one canonical text. The texts are made (in the strings given, used again
/// from one call to the next) only when their bytes differ.
bool SameStatement(const StatementRead& a, const StatementRead& b, std::string& text_a,
                   std::string& text_b);

/// The statements of one line, appended to out, each with the line number
/// given. Pre: line holds no line end.
void ReadLineStatements(std::string_view line, long line_number,
                        std::vector<ProgramStatement>& out);

/// Gives the next line of a text without its line end; false at the end.
using LineReader = std::function<bool(std::string& line)>;

/// Gives the next line of a text without its line end, as a view of bytes
/// in `buffer` or of bytes the source keeps until it is asked again; false at
/// the end. Lines are handed without a copy where they stand whole.
class LineSource {
 public:
  using Read = std::function<bool(std::string_view& line, std::string& buffer)>;
  /// Lines as the function given reads them.
  LineSource(Read read) : read_(std::move(read)) {}
  /// The lines of the file open for reading under a number in the table,
  /// read from it straight (clean of the 50,000-line bench program: 141.8 M
  /// instructions, 144.2 M through a function).
  LineSource(FileTable& files, int number) : files_(&files), number_(number) {}
  bool operator()(std::string_view& line, std::string& buffer);

 private:
  Read read_;
  FileTable* files_ = nullptr;
  int number_ = 0;
};

/// The statements of a whole text, one at a time, reading its lines only as
/// they are needed: at most the current line and the two after it (to tell
/// a comment box) are held, each in a buffer used again for the lines
/// after it.
class StatementStream {
 public:
  explicit StatementStream(LineReader reader);
  explicit StatementStream(LineSource source);
  StatementStream(const StatementStream&) = delete;
  StatementStream& operator=(const StatementStream&) = delete;
  /// The next statement, or null at the end of the text; it stays valid
  /// until Next is called again.
  const StatementRead* Next();
  /// When every statement of the lines before it has been handed out: the
  /// next line, without the blanks it starts with (valid until the stream
  /// is used again); nothing at the end of the text or in a line.
  std::optional<std::string_view> UpcomingLine();
  /// Whether a line UpcomingLine gave may start a comment box (its top
  /// edge): what it says then hangs on the lines after it.
  static bool StartsCommentBox(std::string_view line);
  /// Passes over the line UpcomingLine gave, without reading its
  /// statements.
  void SkipUpcomingLine() { Drop(1); }
  /// The statement Next gives, without taking it (reading its line when
  /// the statements of the lines before it have all been given); null at
  /// the end of the text. It stays valid until Next is called.
  const StatementRead* Peek();
  /// Whether a line UpcomingLine gave would be read as that one statement
  /// alone, told from its bytes: a plain statement written as its code
  /// (not starting with a digit, which would make a line number of it),
  /// an IF head as IF, its condition and THEN, ELSE or END IF, in capitals
  /// and single blanks.
  static bool ReadsAs(std::string_view line, const StatementRead& statement);
  /// The number of the last line read so far.
  long lines_read() const { return lines_read_; }

 private:
  /// Reads lines in until n are held or the text ends.
  void Fill(std::size_t n);
  /// Lets the first n lines held go.
  void Drop(std::size_t n) {
    first_ = (first_ + n) & (kHeld - 1);
    held_ -= n;
    upcoming_ready_ = false;
  }
  std::string_view Held(std::size_t k) const { return lines_[(first_ + k) & (kHeld - 1)]; }

  static constexpr std::size_t kHeld = 4;  // three are needed; four make the ring a mask
  LineSource source_;
  bool at_end_ = false;
  long lines_read_ = 0;
  std::string_view lines_[kHeld];
  std::string buffers_[kHeld];
  long numbers_[kHeld] = {};
  std::size_t first_ = 0;
  std::size_t held_ = 0;
  /// True once the first line held has been read into pending_: it stays
  /// until its statements have been handed out.
  bool first_read_ = false;
  /// What UpcomingLine gave, until the stream moves on: the stream asks
  /// for it again before it reads the line.
  bool upcoming_ready_ = false;
  std::string_view upcoming_;
  std::vector<StatementRead> pending_;
  std::size_t next_pending_ = 0;
  std::vector<OpenSingleIf> open_ifs_;
};

}  // namespace strata
