#pragma once
// What kind of statement a trimmed statement is, judged by its first word.
// The kinds are tested in a fixed order and the first that matches decides.
// A keyword counts only as a word of its own (FORTUNE opens no FOR block),
// and a line number in front of the statement does not hide it.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace strata {

enum class StatementKind {
  kSingleLineIf,  // IF ... THEN with more after THEN
  kBlockIf,       // IF ... THEN at the end, or followed by a comment only
  kEndIf,
  kElse,  // ELSE and ELSEIF
  kSelectCase,
  kCase,
  kEndSelect,
  kWhile,
  kWend,
  kDo,
  kSub,
  kFunction,
  kLoop,
  kFor,
  kNext,
  kPlain,  // everything else
};

/// Classifies the statement s (trimmed, not empty, not a comment). A
/// FUNCTION statement right after a comment line is a plain statement in
/// the cleaned copy, so the classifier needs CleanFlag and PreviousLine too.
StatementKind ClassifyStatement(std::string_view s, int16_t clean_flag,
                                std::string_view previous_line);

/// The line, after its leading blanks, begins with an apostrophe.
bool BeginsWithApostrophe(std::string_view line);

/// The line, after its leading blanks, is a remark: it begins with an
/// apostrophe or with the word REM.
bool IsCommentLine(std::string_view line);

}  // namespace strata
