#pragma once
// The keyword highlighter: what one piece of a listing line becomes on the
// screen, the printer and the cleaned copy. In the listing modes the
// keywords of the code are upper-cased between the printer codes ESC E and
// ESC F and shown bright white; strings, remarks and DATA items are shown
// as written. In clean mode nothing is looked up.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/emphasis_runs.h"

namespace strata {

struct KeywordTable;

/// Where the scan of one line stands between two pieces of it, so that a
/// string, remark or DATA list that a cut splits stays as written after
/// the cut.
enum class QuoteState : uint8_t {
  kCode,
  /// Inside a string literal.
  kString,
  /// After an apostrophe outside a string, or a REM: to the end of the line.
  kRemark,
  /// The items of a DATA statement, up to a colon outside a string.
  kData,
  /// Inside a string literal among DATA items.
  kDataString,
};

/// The modes a piece is highlighted in.
struct PieceModes {
  /// CleanFlag: the piece goes to the cleaned copy; nothing is emphasised.
  bool clean = false;
  /// ContinuationFlag: a piece after a cut, shown behind 10 blanks.
  bool continuation = false;
  /// CommentLineFlag: the piece belongs to a whole-line comment.
  bool comment_line = false;
};

/// Where the scan of one piece ends. The screen reads the rebuilt piece's
/// runs from its ESC pairs (ForEachScreenRun).
struct HighlightedPiece {
  /// Where the scan stands at the end of the piece.
  QuoteState quote = QuoteState::kCode;
  /// Where the code of a piece is highlighted: kept from piece to piece,
  /// made larger only for a longer piece than any before it.
  std::string buffer;
};

/// Highlights one piece, scanned from the quote state left by the piece
/// before it (a first piece, not a continuation, always starts in code).
/// `text` gets the rebuilt piece: what the printer gets in the listing
/// modes (the continuation indent, the keywords between ESC E and ESC F)
/// and what the cleaned copy gets in clean mode. A piece rebuilt too long
/// for a text fails with "Illegal function call" and leaves `text` and the
/// result as they were.
/// Every field of the result is overwritten; its buffer is used again, so that
/// one result kept from piece to piece costs no new string.
/// - A piece whose first non-blank byte is "*" loses the star and its outer
///   blanks and is not scanned, in every mode.
/// - A comment (an apostrophe first) passes unchanged; the rest of its line
///   is a remark.
/// - Outside clean mode, a label alone on its line is emphasised whole.
/// - Otherwise a continuation is indented by 10 blanks and, unless the line
///   is a whole-line comment, its code is scanned for keywords.
void KEYWORDS(const KeywordTable& keywords, std::string_view piece, PieceModes modes,
              QuoteState quote, HighlightedPiece& result, std::string& text);

}  // namespace strata
