#pragma once
// The keywords that begin a block statement of QuickBASIC: a statement
// that opens, branches or closes a block, or heads a procedure. This list
// is the one place that knows them; the classifier's tests, its quick
// looks at the first characters and the layout's and the splitter's
// tables of first characters are all made from it.

#include <cstddef>
#include <string_view>

namespace strata {

/// What kind of statement a statement is, judged by its first word.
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

/// What a statement must show besides its keyword, which stands at its
/// start as a word of its own, to be of the keyword's kind.
enum class KeywordRule {
  kWord,  // nothing more
  /// IF: a block IF when its code ends with THEN, else a single-line IF.
  kIf,
  /// CASE: its last character is no colon (CASE1: is a label).
  kNotALabel,
  /// SUB: no line number in front, a blank right behind the keyword.
  kHeading,
  /// FUNCTION: as kHeading, and in the cleaned copy not right after a
  /// comment line.
  kHeadingNotAfterComment,
  /// FOR: the word NEXT stands nowhere in its code (a FOR kept whole with
  /// its NEXT opens no block).
  kWithoutNext,
};

struct BlockKeyword {
  /// In capitals; a blank inside stands for exactly one blank.
  std::string_view word;
  StatementKind kind;
  KeywordRule rule = KeywordRule::kWord;
};

/// The block keywords in the order they are tried: the first that matches
/// decides. A keyword may begin with any letter and be up to 16
/// characters long.
inline constexpr BlockKeyword kBlockKeywords[] = {
    {"IF", StatementKind::kSingleLineIf, KeywordRule::kIf},
    {"END IF", StatementKind::kEndIf},
    {"ELSE", StatementKind::kElse},
    {"ELSEIF", StatementKind::kElse},
    {"SELECT CASE", StatementKind::kSelectCase},
    {"CASE", StatementKind::kCase, KeywordRule::kNotALabel},
    {"END SELECT", StatementKind::kEndSelect},
    {"WHILE", StatementKind::kWhile},
    {"WEND", StatementKind::kWend},
    {"DO", StatementKind::kDo},
    {"SUB", StatementKind::kSub, KeywordRule::kHeading},
    {"FUNCTION", StatementKind::kFunction, KeywordRule::kHeadingNotAfterComment},
    {"LOOP", StatementKind::kLoop},
    {"FOR", StatementKind::kFor, KeywordRule::kWithoutNext},
    {"NEXT", StatementKind::kNext},
};

// Every keyword begins with two capitals (the quick looks at the first
// characters go by them) and fits the classifier's comparison.
static_assert([] {
  for (const BlockKeyword& keyword : kBlockKeywords) {
    const std::string_view word = keyword.word;
    if (word.size() < 2 || word.size() > 16) return false;
    for (std::size_t i = 0; i < 2; ++i) {
      if (word[i] < 'A' || word[i] > 'Z') return false;
    }
  }
  return true;
}());

/// The word that makes the rest of a statement a remark. It begins no
/// block, but like the block keywords it decides how a statement is cut
/// and laid out.
inline constexpr std::string_view kRemarkWord = "REM";

}  // namespace strata
