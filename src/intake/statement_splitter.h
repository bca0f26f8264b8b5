#pragma once
// Cuts one source line into statements for the structure engine.

#include <cstdint>
#include <string>
#include <string_view>

namespace strata {

/// Receives one statement cut from a source line. The statement may be
/// changed by the receiver; the splitter does not look at it again.
class StatementSink {
 public:
  virtual void Take(std::string& StatementText) = 0;

 protected:
  ~StatementSink() = default;
};

/// The splitting rules without the rest of the program: marks a whole-line
/// comment (also one indented with tabs) by setting CommentLineFlag to 1
/// (it never clears it) and hands the statements of the line, in source
/// order, to the sink. A line that
/// begins with IF (also behind tabs) is not cut at its colons, nor is an IF
/// statement that follows a colon, so that the statements behind its THEN
/// stay governed by it; a block IF followed by a comment is cut after THEN;
/// a NEXT is cut at every comma; other lines are cut at the colons that
/// stand outside double-quoted strings. When a double quote has no closing
/// partner, the colons before it are cut and those after it are not. A label that begins the line
/// keeps its colon when a statement follows it on the same line ("Start: PRINT X" gives "Start:"
/// and " PRINT X"), so that it stays a label; a word that is a statement by itself ("CLS: PRINT")
/// is no label and is cut as usual.
void SplitLine(std::string_view line, int16_t& CommentLineFlag, StatementSink& sink);

}  // namespace strata
