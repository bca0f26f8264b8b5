#pragma once
// What kind of statement a trimmed statement is, judged by its first word.
// The kinds are tested in a fixed order and the first that matches decides.
// A keyword counts only as a word of its own (FORTUNE opens no FOR block),
// and a line number in front of the statement does not hide it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "basic/block_keywords.h"
#include "basic/words.h"
#include "console/text_rules.h"

namespace strata {

/// For each character a keyword of a kind but kPlain begins with, the
/// letters its second character can be (bit 0 for A, taken in either case).
inline constexpr std::array<uint32_t, 256> kBlockStatementSeconds = [] {
  std::array<uint32_t, 256> seconds{};
  for (const BlockKeyword& keyword : kBlockKeywords) {
    const std::string_view word = keyword.word;
    const uint32_t second = uint32_t{1} << (word[1] - 'A');
    seconds[static_cast<unsigned char>(word[0])] |= second;
    seconds[static_cast<unsigned char>(word[0] - 'A' + 'a')] |= second;
  }
  return seconds;
}();

/// The statement s (trimmed, not empty) may be of a kind other than
/// kPlain: it begins with a line number or with the first two letters of a
/// block statement's keyword. Any other statement is plain.
inline bool MayBeABlockStatement(std::string_view s) {
  const auto first = static_cast<unsigned char>(s.front());
  if (first >= '0' && first <= '9') return true;
  const uint32_t seconds = kBlockStatementSeconds[first];
  if (seconds == 0 || s.size() < 2) return false;
  const unsigned letter = static_cast<unsigned char>(AsCapital(s[1])) - unsigned{'A'};
  return letter < 26 && ((seconds >> letter) & 1) != 0;
}

/// Classifies the statement s (trimmed, not empty, not a comment). A
/// FUNCTION statement right after a comment line is a plain statement in
/// the cleaned copy, so the classifier needs CleanFlag and PreviousLine too.
StatementKind ClassifyStatement(std::string_view s, int16_t clean_flag,
                                std::string_view previous_line);

/// The line, after its leading blanks, begins with an apostrophe.
bool BeginsWithApostrophe(std::string_view line);

/// A remark begins at offset `at` of the line: an apostrophe or the word
/// REM stands there.
inline bool BeginsARemarkAt(std::string_view line, std::size_t at) {
  if (at >= line.size()) return false;
  const char first = line[at];
  return first == '\'' || ((first == 'R' || first == 'r') && WordAt(line, at, "REM"));
}

/// The line, after its leading blanks, is a remark: it begins with an
/// apostrophe or with the word REM.
inline bool IsCommentLine(std::string_view line) {
  // Most lines begin with a character other than a blank.
  const std::size_t first = line.empty() || line.front() != ' ' ? 0 : LeadingBlanks(line);
  return BeginsARemarkAt(line, first);
}

}  // namespace strata
