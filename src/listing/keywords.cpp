#include "listing/keywords.h"

#include <array>
#include <cstdint>
#include <cstring>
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

// What a byte is to the scan of code: a byte of a word ("$", every byte
// from "A" through "z", which takes in [ \ ] ^ _ and the grave accent
// besides the letters, and the digits), a letter that can begin a keyword,
// a double quote or an apostrophe. Every other byte ends a word.
// The two kinds of word bytes have the lowest bit set.
enum ByteKind : uint8_t {
  kOtherByte = 0,
  kWordByte = 1,
  kLetterByte = 3,
  kQuoteByte = 4,
  kApostropheByte = 8,
};

constexpr std::array<uint8_t, 256> kByteKinds = [] {
  std::array<uint8_t, 256> kind{};
  kind['$'] = kWordByte;
  for (int b = 'A'; b <= 'z'; ++b) kind[b] = kWordByte;
  for (int b = '0'; b <= '9'; ++b) kind[b] = kWordByte;
  for (int b = 'A'; b <= 'Z'; ++b) kind[b] = kLetterByte;
  for (int b = 'a'; b <= 'z'; ++b) kind[b] = kLetterByte;
  kind['"'] = kQuoteByte;
  kind['\''] = kApostropheByte;
  return kind;
}();

ByteKind KindOf(char c) { return static_cast<ByteKind>(kByteKinds[static_cast<unsigned char>(c)]); }

bool IsWordByte(char c) { return (KindOf(c) & 1) != 0; }

// Appends the piece to out with the keywords of its code upper-cased
// between the emphasis codes. Strings, remarks and DATA items are copied as
// they stand; the state says where the scan begins and is left where it
// ends. Text between keywords is copied in spans, not byte by byte, into
// room made once: the piece grows by the four bytes of the emphasis codes
// around each keyword (a keyword has two letters at least and a byte
// between it and the next), and a keyword is copied as the sixteen bytes of
// its emphasised form, whatever stands past its end.
void ScanCode(const KeywordTable& keywords, std::string_view piece, QuoteState& where,
              std::string& out) {
  QuoteState state = where;
  const char* const bytes = piece.data();
  const std::size_t size = piece.size();
  if (size == 0) return;
  constexpr std::size_t kEmphasisedSize = KeywordTable::kLongestKeyword + 4;
  const std::size_t start = out.size();
  out.resize(start + size + 4 * (size / 3 + 1) + kEmphasisedSize);
  char* written = out.data() + start;
  std::size_t copied = 0;  // the bytes of the piece already in out
  std::size_t at = 0;
  while (at < size) {
    switch (state) {
      case QuoteState::kCode: {
        // Word after word, up to a string, a remark or DATA items.
        while (state == QuoteState::kCode) {
          // Over the blanks and signs between words at once.
          ByteKind kind = KindOf(bytes[at]);
          while (kind == kOtherByte) {
            if (++at == size) break;
            kind = KindOf(bytes[at]);
          }
          if (at == size) break;
          if (kind == kQuoteByte || kind == kApostropheByte) {
            state = kind == kQuoteByte ? QuoteState::kString : QuoteState::kRemark;
            ++at;
            break;
          }
          std::size_t end = at + 1;
          while (end < size && IsWordByte(bytes[end])) ++end;
          if (kind == kLetterByte) {
            // Only a word that begins with a letter and is no longer than
            // the longest keyword can be one.
            const std::size_t length = end - at;
            if (length <= KeywordTable::kLongestKeyword) {
              const int slot = FindKeywordSlotAt(keywords, piece, at, length);
              if (slot != 0) {
                std::memcpy(written, bytes + copied, at - copied);
                written += at - copied;
                std::memcpy(written, keywords.emphasised[slot].data(), kEmphasisedSize);
                written += length + 4;
                copied = end;
              }
            }
            // A REM takes the rest of the line; DATA the items behind it.
            // Both are words of their own: REMARK and X.REM are names,
            // while a type character or another word byte ends the word
            // (REM$ and REM_X are REM).
            const char capital = AsCapital(bytes[at]);
            if (capital == 'R' && length >= 3 && WordAtInFull(piece, at, "REM")) {
              state = QuoteState::kRemark;
            } else if (capital == 'D' && length >= 4 && WordAtInFull(piece, at, "DATA")) {
              state = QuoteState::kData;
            }
          }
          at = end;
          if (at == size) break;
        }
        break;
      }
      case QuoteState::kString:
      case QuoteState::kDataString: {
        const std::size_t quote = piece.find('"', at);
        if (quote == kNone) {
          at = size;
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
          at = size;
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
        at = size;
        break;
    }
  }
  std::memcpy(written, bytes + copied, size - copied);
  written += size - copied;
  out.resize(static_cast<std::size_t>(written - out.data()));
  where = state;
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

  std::size_t first = 0;
  while (first < piece.size() && piece[first] == ' ') ++first;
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
