#include "structure/block_classifier.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "basic/words.h"
#include "console/text_rules.h"

namespace strata {
namespace {

// A keyword of the list, written in capitals, as the statement's first
// bytes are compared with it, eight at a time: its bytes, with a to z as
// small letters, and the bit that tells a small letter from a capital set
// in those places. A byte of the text with that bit set is the keyword's
// byte exactly when the text has the letter there in one case or the
// other.
struct Keyword {
  // constexpr, not consteval: clang 14 refuses a consteval call made with
  // a function template's constant. Every Keyword is a constant all the same.
  constexpr explicit Keyword(std::string_view word)
      : size(word.size()), head_size(word.size() < 8 ? word.size() : 8) {
    auto pack = [&](std::size_t from, std::size_t count, uint64_t& bytes, uint64_t& cases) {
      for (std::size_t i = 0; i < count; ++i) {
        const char c = word[from + i];
        const bool letter = c >= 'A' && c <= 'Z';
        const auto byte = static_cast<unsigned char>(letter ? c - 'A' + 'a' : c);
        bytes |= uint64_t{byte} << (8 * i);
        if (letter) cases |= uint64_t{0x20} << (8 * i);
      }
    };
    pack(0, head_size, head, head_case);
    if (size > 8) pack(size - 8, 8, tail, tail_case);
    for (std::size_t i = 0; i < size; ++i) text[i] = word[i];
  }

  std::size_t size;
  std::size_t head_size;
  uint64_t head = 0;  // the first eight bytes or fewer
  uint64_t head_case = 0;
  uint64_t tail = 0;  // the last eight bytes of a keyword longer than eight
  uint64_t tail_case = 0;
  char text[16] = {};
};

// The text begins with the keyword as a word of its own.
template <Keyword kKeyword>
bool BeginsWithKeyword(std::string_view s) {
  constexpr std::size_t kSize = kKeyword.size;
  if (s.size() < kSize) return false;
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t head = 0;
    std::memcpy(&head, s.data(), kKeyword.head_size);
    if ((head | kKeyword.head_case) != kKeyword.head) return false;
    if constexpr (kSize > 8) {
      uint64_t tail = 0;
      std::memcpy(&tail, s.data() + kSize - 8, 8);
      if ((tail | kKeyword.tail_case) != kKeyword.tail) return false;
    }
  } else {
    for (std::size_t i = 0; i < kSize; ++i) {
      if (AsCapital(s[i]) != kKeyword.text[i]) return false;
    }
  }
  return s.size() == kSize || !IsNameCharacter(s[kSize]);
}

// The statement behind its line number, with the tests of the table.
class Statement {
 public:
  explicit Statement(std::string_view s) : s_(s.substr(PastLineNumber(s))) {}

  std::size_t n() const { return s_.size(); }
  /// The statement begins with the keyword as a word of its own, in any
  /// letter case.
  template <Keyword kKeyword>
  bool Word() const {
    return BeginsWithKeyword<kKeyword>(s_);
  }
  /// The statement's code, without a remark behind it and without blanks
  /// or tabs at its end, ends with THEN as a word of its own.
  bool CodeEndsWithThen() const {
    std::string_view code = s_.substr(0, RemarkStart());
    while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.remove_suffix(1);
    return code.size() >= 4 && WordAt(code, code.size() - 4, "THEN");
  }
  /// The word NEXT, in any letter case, stands in the statement's code
  /// outside strings.
  bool HoldsNext() const {
    // Most FOR statements hold no N at all.
    if (s_.find_first_of("Nn") == std::string_view::npos) return false;
    bool in_string = false;
    for (std::size_t at = 0; at < s_.size(); ++at) {
      if (s_[at] == '"') in_string = !in_string;
      if (!in_string && s_[at] == '\'') return false;
      if (!in_string && WordAt(s_, at, "NEXT")) return true;
    }
    return false;
  }
  char Last() const { return s_.empty() ? '\0' : s_.back(); }
  /// The first character, a to z taken as capitals.
  char FirstCapital() const { return s_.empty() ? '\0' : AsCapital(s_.front()); }
  /// No line number stood in front of the statement.
  bool Bare(std::string_view whole) const { return s_.size() == whole.size(); }

 private:
  // The offset of an apostrophe outside a string, or the length.
  std::size_t RemarkStart() const {
    // Most statements hold no apostrophe at all.
    if (s_.find('\'') == std::string_view::npos) return s_.size();
    bool in_string = false;
    for (std::size_t at = 0; at < s_.size(); ++at) {
      if (s_[at] == '"') in_string = !in_string;
      if (s_[at] == '\'' && !in_string) return at;
    }
    return s_.size();
  }

  std::string_view s_;
};

}  // namespace

bool BeginsWithApostrophe(std::string_view line) {
  const std::size_t first = LeadingBlanks(line);
  return first < line.size() && line[first] == '\'';
}

namespace {

// Whether the statement is of the kind of the list's keyword at kIndex;
// if so, `kind` is set to it.
template <std::size_t kIndex>
bool IsOfKind(const Statement& st, char first, std::string_view s, int16_t clean_flag,
              std::string_view previous_line, StatementKind& kind) {
  constexpr BlockKeyword kEntry = kBlockKeywords[kIndex];
  constexpr Keyword kWord(kEntry.word);
  // Each keyword can only match a statement that begins with its first
  // letter.
  if (first != kEntry.word[0]) return false;
  bool is = false;
  switch (kEntry.rule) {
    case KeywordRule::kWord:
      is = st.Word<kWord>();
      break;
    case KeywordRule::kIf:
      if (!st.Word<kWord>()) return false;
      kind = st.CodeEndsWithThen() ? StatementKind::kBlockIf : StatementKind::kSingleLineIf;
      return true;
    case KeywordRule::kNotALabel:
      is = st.Word<kWord>() && st.Last() != ':';
      break;
    case KeywordRule::kHeadingNotAfterComment:
      if (clean_flag == 1 && BeginsWithApostrophe(previous_line)) return false;
      [[fallthrough]];
    case KeywordRule::kHeading:
      // A procedure heading carries no line number: the name is taken from
      // a fixed position.
      is = st.Bare(s) && st.n() > kWord.size && st.Word<kWord>() && s[kWord.size] == ' ';
      break;
    case KeywordRule::kWithoutNext:
      is = st.Word<kWord>() && !st.HoldsNext();
      break;
  }
  if (is) kind = kEntry.kind;
  return is;
}

// The keywords of the list tried in its order; the first that matches
// decides.
template <std::size_t... kIndex>
StatementKind KindByList(std::index_sequence<kIndex...>, std::string_view s, int16_t clean_flag,
                         std::string_view previous_line) {
  const Statement st(s);
  const char first = st.FirstCapital();
  StatementKind kind = StatementKind::kPlain;
  (IsOfKind<kIndex>(st, first, s, clean_flag, previous_line, kind) || ...);
  return kind;
}

}  // namespace

StatementKind ClassifyStatement(std::string_view s, int16_t clean_flag,
                                std::string_view previous_line) {
  return KindByList(std::make_index_sequence<std::size(kBlockKeywords)>(), s, clean_flag,
                    previous_line);
}

}  // namespace strata
