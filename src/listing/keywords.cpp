#include "listing/keywords.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "basic/words.h"
#include "console/condition.h"
#include "console/short_copy.h"
#include "console/text_rules.h"
#include "listing/keyword_table.h"

namespace strata {
namespace {

constexpr std::string_view kEmphasisOn = "\033E";
constexpr std::string_view kEmphasisOff = "\033F";
constexpr std::string_view kContinuationIndent = "          ";  // 10 blanks
constexpr std::size_t kNone = std::string_view::npos;

// What a byte is to the scan of code: a byte of a word ("$", every byte
// from "A" through "z", which takes in [ \ ] ^ _ and the grave accent
// besides the letters, and the digits), a letter that can begin a keyword,
// a double quote, an apostrophe, or the NUL byte, which the scan also
// finds behind the piece. Every other byte ends a word.
// The two kinds of word bytes have the lowest bit set.
enum ByteKind : uint8_t {
  kOtherByte = 0,
  kWordByte = 1,
  kLetterByte = 3,
  kQuoteByte = 4,
  kApostropheByte = 8,
  kNulByte = 16,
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
  kind[0] = kNulByte;
  return kind;
}();

unsigned KindOf(unsigned char c) { return kByteKinds[c]; }

// A piece rebuilt longer than a text can hold fails, and the text it was to
// go to keeps what it held.
void FailWhenTooLong(std::size_t length) {
  if (length > kMaxTextLength) Raise(Condition::kIllegalFunctionCall);
}

// The buffer of a piece: the rebuilt piece is written at its start; the
// piece itself is copied behind that, with a blank before it and a NUL
// byte after it, so that the scan finds the end of a word or of the piece
// without counting, and the search may read a whole word at once.
// Each part has bytes to spare: spans are copied sixteen bytes at a time,
// and a keyword as the sixteen bytes of its emphasised form, whatever
// stands past their ends.
constexpr std::size_t kSpare = 32;

// Copies the bytes from `from` up to `to` sixteen at a time, with as many
// bytes past them as fill the last sixteen; returns the end of the copy.
char* CopySpan(char* out, const unsigned char* from, const unsigned char* to) {
  const auto size = static_cast<std::size_t>(to - from);
  for (std::size_t i = 0; i < size; i += 16) std::memcpy(out + i, from + i, 16);
  return out + size;
}

// A word of its own that begins with the capitals given, after the first:
// no name character stands right before or right after it. The piece's
// copy in the buffer has a byte on either side of it.
bool IsWordOfItsOwn(const unsigned char* word, std::string_view rest_in_capitals) {
  for (std::size_t i = 0; i < rest_in_capitals.size(); ++i) {
    if (AsCapital(static_cast<char>(word[i + 1])) != rest_in_capitals[i]) return false;
  }
  return !IsNameCharacter(static_cast<char>(word[-1])) &&
         !IsNameCharacter(static_cast<char>(word[rest_in_capitals.size() + 1]));
}

// The rest of a string from `at` on: where the code after it goes on, or
// the end of the piece with the state left inside the string.
const unsigned char* PastString(const unsigned char* at, const unsigned char* end,
                                QuoteState& state) {
  const void* quote = std::memchr(at, '"', static_cast<std::size_t>(end - at));
  if (quote == nullptr) {
    state = QuoteState::kString;
    return end;
  }
  state = QuoteState::kCode;
  return static_cast<const unsigned char*>(quote) + 1;
}

// The rest of the DATA items from `at` on: where the code after them goes
// on (behind the colon that ends the statement), or the end of the piece
// with the state left there. An apostrophe outside a string starts a
// remark, as it does for the statement splitter.
const unsigned char* PastData(const unsigned char* at, const unsigned char* end,
                              QuoteState& state) {
  for (;;) {
    while (at < end && *at != '"' && *at != ':' && *at != '\'') ++at;
    if (at == end) {
      state = QuoteState::kData;
      return end;
    }
    const unsigned char c = *at++;
    if (c == ':') {
      state = QuoteState::kCode;
      return at;
    }
    if (c == '\'') {
      state = QuoteState::kRemark;
      return end;
    }
    const void* quote = std::memchr(at, '"', static_cast<std::size_t>(end - at));
    if (quote == nullptr) {
      state = QuoteState::kDataString;
      return end;
    }
    at = static_cast<const unsigned char*>(quote) + 1;
  }
}

// Where the code of the piece begins, for a piece that begins in the state
// the piece before it left (the end of the piece, the state changed, when
// there is no code in it).
const unsigned char* CodeBegins(const unsigned char* at, const unsigned char* end,
                                QuoteState& state) {
  switch (state) {
    case QuoteState::kCode:
      return at;
    case QuoteState::kString:
      return PastString(at, end, state);
    case QuoteState::kData:
      return PastData(at, end, state);
    case QuoteState::kDataString: {
      const void* quote = std::memchr(at, '"', static_cast<std::size_t>(end - at));
      if (quote == nullptr) return end;
      return PastData(static_cast<const unsigned char*>(quote) + 1, end, state);
    }
    case QuoteState::kRemark:
      break;
  }
  return end;
}

// Rebuilds the piece behind the continuation indent (`indent` blanks) into
// `text`, with the keywords of its code upper-cased between the
// emphasis codes. Strings, remarks and DATA items are copied as they
// stand; the state says where the scan begins and is left where it ends.
// The piece grows by the four bytes of the emphasis codes around each
// keyword (a keyword has two letters at least and a byte between it and
// the next). A rebuilt piece too long for a text fails before `text` is
// touched.
void ScanCode(const KeywordTable& keywords, std::string_view piece, std::size_t first,
              std::size_t indent, QuoteState& where, HighlightedPiece& result, std::string& text) {
  const std::size_t size = piece.size();
  // The four bytes of codes around each keyword, as many as a third of the
  // piece and one, are less than twice the piece and two.
  const std::size_t rebuilt_size = indent + 3 * size + kSpare;
  const std::size_t needed = rebuilt_size + size + kSpare;
  std::string& buffer = result.buffer;
  if (buffer.size() < needed) buffer.resize(std::max(needed, 2 * buffer.size()));
  char* const rebuilt = buffer.data();
  char* const copy = rebuilt + rebuilt_size;
  copy[-1] = ' ';
  CopyShort(copy, piece.data(), size);
  copy[size] = '\0';

  char* written = rebuilt;
  if (indent != 0) {
    std::memcpy(written, kContinuationIndent.data(), indent);
    written += indent;
  }
  const auto* const begin = reinterpret_cast<const unsigned char*>(copy);
  const unsigned char* const end = begin + size;
  const unsigned char* copied = begin;  // the bytes before it are in the rebuilt piece
  QuoteState state = where;
  // The blanks before the first byte that is no blank (at `first`) hold no
  // word: code begins behind them.
  const unsigned char* at = CodeBegins(begin + first, end, state);
  // Word after word, up to a remark or the end; strings and DATA items
  // are passed over where they stand.
  while (at < end) {
    // Over the blanks and signs between words at once.
    while (KindOf(*at) == kOtherByte) ++at;
    // The byte the word starts with is read again below rather than kept
    // from this loop, which would cost a copy for every byte passed over.
    // The barrier: 0.9 % of print's instructions; wall-clock within the noise.
    asm("" : "+r"(at));
    const unsigned kind = KindOf(*at);
    if ((kind & 1) != 0) {
      const unsigned char* const word = at;
      while ((KindOf(*++at) & 1) != 0) {
      }
      // Only a word that begins with a letter can be a keyword.
      if (kind != kLetterByte) continue;
      const auto length = static_cast<std::size_t>(at - word);
      if (length <= KeywordTable::kLongestKeyword &&
          MayBeKeyword(keywords, word[0], word[1], length)) {
        const int slot =
            FindKeywordSlotInPlace(keywords, reinterpret_cast<const char*>(word), length);
        if (slot != 0) {
          written = CopySpan(written, copied, word);
          std::memcpy(written, keywords.emphasised[slot].data(), KeywordTable::kLongestKeyword + 4);
          written += length + 4;
          copied = at;
        }
      }
      // A REM takes the rest of the line; DATA the items behind it. Both
      // are words of their own: REMARK and X.REM are names, while a type
      // character or another word byte ends the word (REM$ and REM_X are
      // REM).
      const unsigned capital = word[0] & 0xDFu;
      if (capital == 'R' && length >= 3 && IsWordOfItsOwn(word, "EM")) {
        state = QuoteState::kRemark;
        break;
      }
      if (capital == 'D' && length >= 4 && IsWordOfItsOwn(word, "ATA")) {
        at = PastData(at, end, state);
      }
    } else if (kind == kQuoteByte) {
      at = PastString(at + 1, end, state);
    } else if (kind == kApostropheByte) {
      state = QuoteState::kRemark;
      break;
    } else if (at < end) {
      ++at;  // a NUL byte of the piece
    }
  }
  written = CopySpan(written, copied, end);
  const auto length = static_cast<std::size_t>(written - rebuilt);
  FailWhenTooLong(length);
  text.assign(rebuilt, length);
  where = state;
}

// Whether the piece, from its first byte that is no blank (at `first`)
// to its last, is one word of no blanks that ends in a colon.
bool IsLabelAlone(std::string_view piece, std::size_t first) {
  // Most pieces end in a byte that is neither a blank nor a colon.
  if (first == piece.size() || (piece.back() != ' ' && piece.back() != ':')) return false;
  std::size_t last = piece.size();
  while (piece[last - 1] == ' ') --last;
  return piece[last - 1] == ':' && piece.substr(first, last - first).find(' ') == kNone;
}

}  // namespace

void KEYWORDS(const KeywordTable& keywords, std::string_view piece, PieceModes modes,
              QuoteState quote, HighlightedPiece& result, std::string& text) {
  if (!modes.continuation) quote = QuoteState::kCode;

  const std::size_t size = piece.size();
  std::size_t first = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // The blanks of an indentation, up to eight, are passed in one look.
    if (size >= 8) {
      uint64_t front_bytes;
      std::memcpy(&front_bytes, piece.data(), sizeof front_bytes);
      const uint64_t not_blank = front_bytes ^ 0x2020202020202020ULL;
      first = not_blank != 0 ? static_cast<std::size_t>(std::countr_zero(not_blank)) / 8 : 8;
    }
  }
  while (first < size && piece[first] == ' ') ++first;
  // The first byte that is no blank; a blank when there is none.
  const char front = first < size ? piece[first] : ' ';

  if (!modes.clean && front == '*') {
    // Raw line: the star and the outer blanks dropped, nothing scanned.
    // In the cleaned copy a star is the program's own and stays.
    std::size_t last = size;
    while (piece[last - 1] == ' ') --last;
    text.assign(piece.substr(first + 1, last - first - 1));
  } else if (front == '\'') {
    // A comment passes through unchanged, and so does the rest of its line.
    text.assign(piece);
    quote = QuoteState::kRemark;
  } else if (!modes.clean && !modes.comment_line && quote == QuoteState::kCode &&
             IsLabelAlone(piece, first)) {
    // A label alone on its line is emphasised whole, in its own letter case;
    // a comment or a string that looks like one is not.
    FailWhenTooLong(kEmphasisOn.size() + piece.size() + kEmphasisOff.size());
    text.assign(kEmphasisOn);
    text.append(piece);
    text.append(kEmphasisOff);
  } else if (modes.comment_line || modes.clean) {
    // The pieces of a cut whole-line comment are indented, not scanned;
    // nothing is emphasised in the cleaned copy.
    const std::size_t indent = modes.continuation ? kContinuationIndent.size() : 0;
    FailWhenTooLong(indent + piece.size());
    text.assign(kContinuationIndent.substr(0, indent));
    text.append(piece);
    if (modes.comment_line) quote = QuoteState::kRemark;
  } else {
    ScanCode(keywords, piece, first, modes.continuation ? kContinuationIndent.size() : 0, quote,
             result, text);
  }

  result.quote = quote;
}

}  // namespace strata
