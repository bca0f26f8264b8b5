#pragma once
// Cuts one source line into statements for the structure engine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace strata {

/// Receives one statement cut from a source line. The statement may be
/// changed by the receiver; the splitter does not look at it again.
class StatementSink {
 public:
  /// The statements are put in `room` before they are handed: a room that
  /// lives from line to line serves every statement with its memory.
  explicit StatementSink(std::string& room) : room_(room) {}
  virtual void Take(std::string& StatementText) = 0;
  /// The same for a statement handed where it stands in the line, its
  /// outer blanks included, which the splitter measured: `blanks` in front,
  /// then `length` characters without the blanks at its end (those inside a
  /// string left open there stay). The line stays as it is until the
  /// receiver returns; a receiver that wants the statement in the room
  /// puts it there itself.
  virtual void TakeInPlace(std::string_view statement, std::size_t blanks,
                           std::size_t length) = 0;
  std::string& Room() { return room_; }

 protected:
  ~StatementSink() = default;

 private:
  std::string& room_;
};

/// The splitting rules without the rest of the program: marks a whole-line
/// comment (an apostrophe or a REM line, also one indented with tabs) by
/// setting CommentLineFlag to 1 (it never clears it) and hands the
/// statements of the line, in source order, to the sink. The line is cut
/// at the colons that stand outside double-quoted strings and ahead of a
/// remark; when a double quote has no closing partner, the colons after it
/// are not cut. An IF statement (in any letter case, behind tabs, a line
/// number, a label or a colon) keeps the rest of the line, so that the
/// statements behind its THEN stay governed by it; a block IF followed by
/// a comment is cut after THEN, the comment handed as a comment line, and
/// one behind ELSE or END IF ("ELSE IF c THEN") is handed apart from them.
/// A REM keeps the rest of the line as its remark, and so does an ELSE,
/// END IF or ELSEIF ... THEN that a REM or an IF follows. A NEXT is cut at the
/// commas of its own counter list. A label that begins the line keeps its
/// colon ("Start: PRINT X" gives "Start:" and " PRINT X"; "Start:" alone
/// is its line); a word that is a statement by itself ("CLS: PRINT") is
/// cut as usual. A colon that ends the line ends an empty statement
/// ("CASE 9:" gives "CASE 9" and ""). Keywords count
/// only as words of their own (IFLAG is a name, not IF).
/// The line may lie anywhere but in the sink's room.
void SplitLine(std::string_view line, int16_t& CommentLineFlag, StatementSink& sink);

}  // namespace strata
