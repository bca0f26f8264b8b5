#include "listing/keywords.h"

#include <array>
#include <string>
#include <string_view>

#include "console/text_rules.h"
#include "console/words.h"
#include "listing/keyword_table.h"

namespace strata {
namespace {

constexpr char kEsc = 27;
constexpr std::string_view kEmphasisOn = "\033E";
constexpr std::string_view kEmphasisOff = "\033F";
constexpr std::string_view kContinuationIndent = "          ";  // 10 blanks
constexpr std::size_t kNone = std::string_view::npos;

// The bytes a word is made of: "$", every byte from "A" through "z" (which
// takes in [ \ ] ^ _ and the grave accent besides the letters) and the
// digits. Every other byte ends a word.
constexpr std::array<bool, 256> kWordBytes = [] {
  std::array<bool, 256> word{};
  word['$'] = true;
  for (int b = 'A'; b <= 'z'; ++b) word[b] = true;
  for (int b = '0'; b <= '9'; ++b) word[b] = true;
  return word;
}();

bool IsWordByte(char c) { return kWordBytes[static_cast<unsigned char>(c)]; }

// Appends the piece to out with the keywords of its code upper-cased
// between the emphasis codes. Strings, remarks and DATA items are copied as
// they stand; the state says where the scan begins and is left where it
// ends. Text between keywords is copied in spans, not byte by byte.
void ScanCode(const KeywordTable& keywords, std::string_view piece, QuoteState& state,
              std::string& out) {
  std::size_t copied = 0;  // the bytes of the piece already in out
  std::size_t at = 0;
  while (at < piece.size()) {
    switch (state) {
      case QuoteState::kCode: {
        const char c = piece[at];
        if (!IsWordByte(c)) {
          if (c == '"') state = QuoteState::kString;
          if (c == '\'') state = QuoteState::kRemark;
          ++at;
          break;
        }
        std::size_t end = at + 1;
        while (end < piece.size() && IsWordByte(piece[end])) ++end;
        const std::string_view keyword = FindKeyword(keywords, piece.substr(at, end - at));
        if (!keyword.empty()) {
          out.append(piece.substr(copied, at - copied));
          out.append(kEmphasisOn);
          out.append(keyword);
          out.append(kEmphasisOff);
          copied = end;
        }
        // A REM takes the rest of the line; DATA the items behind it. Both
        // are words of their own: REMARK and X.REM are names, while a type
        // character ends the word (REM$ is REM).
        if (WordAt(piece, at, "REM")) {
          state = QuoteState::kRemark;
        } else if (WordAt(piece, at, "DATA")) {
          state = QuoteState::kData;
        }
        at = end;
        break;
      }
      case QuoteState::kString:
      case QuoteState::kDataString: {
        const std::size_t quote = piece.find('"', at);
        if (quote == kNone) {
          at = piece.size();
        } else {
          state = state == QuoteState::kString ? QuoteState::kCode : QuoteState::kData;
          at = quote + 1;
        }
        break;
      }
      case QuoteState::kData: {
        // A colon outside a string ends the statement; an apostrophe starts
        // a remark, as it does for the statement splitter.
        const std::size_t stop = piece.find_first_of("\":'", at);
        if (stop == kNone) {
          at = piece.size();
        } else {
          const char c = piece[stop];
          state = c == '"'   ? QuoteState::kDataString
                  : c == ':' ? QuoteState::kCode
                             : QuoteState::kRemark;
          at = stop + 1;
        }
        break;
      }
      case QuoteState::kRemark:
        at = piece.size();
        break;
    }
  }
  out.append(piece.substr(copied));
}

// What the screen shows of the text: the two bytes of an ESC pair are left
// out; ESC E switches to the emphasis colours, ESC F back to the listing
// colours, an ESC before any other byte changes nothing. The byte that
// follows a pair is always shown, even another ESC.
void ScreenRunsOf(std::string_view text, std::vector<ScreenRun>& runs) {
  runs.clear();
  ScreenRun run;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t esc = text.find(kEsc, at);
    if (esc == kNone) break;
    if (esc > run.from) run.length = esc - run.from;
    if (run.length > 0 || run.colour != RunColour::kKeep) runs.push_back(run);
    run = ScreenRun{};
    if (esc + 1 < text.size()) {
      if (text[esc + 1] == 'E') run.colour = RunColour::kEmphasis;
      if (text[esc + 1] == 'F') run.colour = RunColour::kListing;
    }
    run.from = esc + 2;
    at = esc + 3;
  }
  if (text.size() > run.from) run.length = text.size() - run.from;
  if (run.length > 0 || run.colour != RunColour::kKeep) runs.push_back(run);
}

}  // namespace

void KEYWORDS(const KeywordTable& keywords, std::string_view piece, PieceModes modes,
              QuoteState quote, HighlightedPiece& result) {
  std::string& text = result.text;
  text.clear();
  if (!modes.continuation) quote = QuoteState::kCode;

  const std::size_t first = LeadingBlanks(piece);
  std::size_t last = piece.size();
  while (last > first && piece[last - 1] == ' ') --last;
  const std::string_view trimmed = piece.substr(first, last - first);

  if (!modes.clean && !trimmed.empty() && trimmed.front() == '*') {
    // Raw line: the star and the outer blanks dropped, nothing scanned.
    // In the cleaned copy a star is the program's own and stays.
    text.append(trimmed.substr(1));
  } else if (!trimmed.empty() && trimmed.front() == '\'') {
    // A comment passes through unchanged, and so does the rest of its line.
    text.append(piece);
    quote = QuoteState::kRemark;
  } else if (!modes.clean && !modes.comment_line && quote == QuoteState::kCode &&
             !trimmed.empty() && trimmed.back() == ':' && trimmed.find(' ') == kNone) {
    // A label alone on its line is emphasised whole, in its own letter case;
    // a comment or a string that looks like one is not.
    text.append(kEmphasisOn);
    text.append(piece);
    text.append(kEmphasisOff);
    CheckLength(text);
  } else {
    if (modes.continuation) text.append(kContinuationIndent);
    if (modes.comment_line) {
      // The pieces of a cut whole-line comment are indented, not scanned.
      text.append(piece);
      quote = QuoteState::kRemark;
    } else if (modes.clean) {
      // Nothing is emphasised in the cleaned copy.
      text.append(piece);
    } else {
      ScanCode(keywords, piece, quote, text);
    }
    CheckLength(text);
  }

  if (modes.screen) {
    ScreenRunsOf(text, result.screen);
  } else {
    result.screen.clear();
  }
  result.quote = quote;
}

}  // namespace strata
