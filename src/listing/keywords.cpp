#include "listing/keywords.h"

#include <string>
#include <string_view>

#include "console/text_rules.h"
#include "program.h"

namespace strata {
namespace {

constexpr char kEsc = 27;
constexpr std::string_view kEmphasisOn = "\033E";
constexpr std::string_view kEmphasisOff = "\033F";
constexpr std::string_view kContinuationIndent = "          ";  // 10 blanks

// No keyword is longer than this; a longer word is never looked up.
constexpr std::size_t kLongestKeyword = 16;

enum class CharClass { kWord, kDoubleQuote, kSingleQuote, kOther };

CharClass ClassOf(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte == '$' || (byte >= 'A' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
    return CharClass::kWord;
  }
  if (byte == '"') return CharClass::kDoubleQuote;
  if (byte == '\'') return CharClass::kSingleQuote;
  return CharClass::kOther;
}

// Appends the pending word to out: upper-cased between the emphasis codes
// when it is a keyword (never in clean mode), else as it stands.
void FlushWord(const Program& program, std::string_view word, std::string& out) {
  if (word.empty()) return;
  if (program.modes.CleanFlag != 1 && word.size() <= kLongestKeyword) {
    char upper[kLongestKeyword];
    for (std::size_t i = 0; i < word.size(); ++i) {
      char c = word[i];
      upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    std::string_view upper_word(upper, word.size());
    if (IsKeyword(program.keywords, upper_word)) {
      out.append(kEmphasisOn);
      out.append(upper_word);
      out.append(kEmphasisOff);
      return;
    }
  }
  out.append(word);
}

// Rebuilds the piece with its keywords emphasised. One flag serves both
// kinds of quote, and it is kept in the emitter state so that a literal or
// comment split by a cut stays protected in the following pieces.
std::string ScanPiece(Program& program, std::string_view piece) {
  int16_t& in_quote = program.emitter.InQuote;
  std::string out;
  out.reserve(piece.size() + piece.size() / 2 + 8);
  std::size_t word_start = 0;
  std::size_t word_length = 0;
  auto flush = [&] {
    FlushWord(program, piece.substr(word_start, word_length), out);
    word_length = 0;
  };
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const char c = piece[i];
    switch (ClassOf(c)) {
      case CharClass::kWord:
        if (in_quote == 1) {
          out.push_back(c);
        } else {
          if (word_length == 0) word_start = i;
          ++word_length;
        }
        break;
      case CharClass::kDoubleQuote:
        in_quote = in_quote == 1 ? 0 : 1;
        flush();
        out.push_back(c);
        break;
      case CharClass::kSingleQuote:
        flush();
        in_quote = in_quote == 1 ? 0 : 1;
        out.push_back(c);
        break;
      case CharClass::kOther:
        flush();
        out.push_back(c);
        break;
    }
  }
  flush();
  CheckLength(out);
  return out;
}

// Shows LeadLine and the piece on the screen. ESC and the byte after it are
// not shown; ESC E switches to the emphasis colours, ESC F back to the
// listing colours. The byte that follows such a pair is always shown.
void ShowPiece(Program& program, std::string_view piece) {
  Console& console = program.console;
  console.PutText(program.structure.LeadLine);
  std::size_t run_start = 0;
  std::size_t i = 0;
  while (i < piece.size()) {
    if (piece[i] != kEsc) {
      ++i;
      continue;
    }
    if (i > run_start) console.PutText(piece.substr(run_start, i - run_start));
    if (i + 1 < piece.size()) {
      if (piece[i + 1] == 'E') console.SetColor(15, 1);
      if (piece[i + 1] == 'F') console.SetColor(11, 1);
    }
    // The byte after the pair starts the next run, whatever it is.
    run_start = i + 2;
    i += 3;
  }
  if (run_start < piece.size()) console.PutText(piece.substr(run_start));
  console.EndLine();
}

}  // namespace

void KEYWORDS(Program& program) {
  EmitterState& emitter = program.emitter;
  std::string& text = emitter.EmitText;
  if (emitter.ContinuationFlag == 0) emitter.InQuote = 0;

  const std::size_t first = LeadingBlanks(text);
  std::size_t last = text.size();
  while (last > first && text[last - 1] == ' ') --last;
  const std::string_view trimmed = std::string_view(text).substr(first, last - first);

  if (!trimmed.empty() && trimmed.front() == '*') {
    // Raw line: the star and the outer blanks dropped, nothing scanned.
    text = std::string(trimmed.substr(1));
  } else if (program.modes.CleanFlag == 0 && !trimmed.empty() && trimmed.back() == ':' &&
             trimmed.find(' ') == std::string_view::npos) {
    // A label alone on its line is emphasised whole, in its own letter case.
    text = Join(Join(kEmphasisOn, text), kEmphasisOff);
  } else if (!trimmed.empty() && trimmed.front() == '\'') {
    // A comment line passes through unchanged.
  } else {
    if (emitter.ContinuationFlag == 1) {
      text = Join(kContinuationIndent, text);
    }
    if (program.intake.CommentLineFlag != 1) text = ScanPiece(program, text);
  }

  ShowPiece(program, text);
  emitter.PreviousLine = text;
}

}  // namespace strata
