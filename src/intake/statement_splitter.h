#pragma once
// Cuts one source line into statements for the structure engine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "basic/cut_statement.h"

namespace strata {

/// Receives the statements cut from a source line, one at a time.
class StatementSink {
 public:
  /// One statement, seen where it stands, which stays as it is until the
  /// receiver returns.
  virtual void Take(CutStatement StatementText) = 0;

 protected:
  ~StatementSink() = default;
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
/// Most statements are handed where they stand in the line; those the
/// splitter makes itself (the NEXT of a further counter) are made in
/// `made`, a text that lives from line to line so that they need no new
/// memory. The line may lie anywhere but in it.
void SplitLine(std::string_view line, int16_t& CommentLineFlag, std::string& made,
               StatementSink& sink);

}  // namespace strata
