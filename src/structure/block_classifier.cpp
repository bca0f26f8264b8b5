#include "structure/block_classifier.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/text_rules.h"
#include "basic/words.h"

namespace strata {
namespace {

// A keyword of the table, written in capitals, as the statement's first
// bytes are compared with it, eight at a time: its bytes, with a to z as
// small letters where a letter may stand in either case, and the bit that
// tells a small letter from a capital set in those places. A byte of the
// text with that bit set is the keyword's byte exactly when the text has
// the letter there in one case or the other.
template <std::size_t N>
struct Keyword {
  static constexpr std::size_t size = N - 1;
  static constexpr std::size_t head_size = size < 8 ? size : 8;

  consteval Keyword(const char (&word)[N], bool any_case = true) {
    auto pack = [&](std::size_t from, std::size_t count, uint64_t& bytes, uint64_t& cases) {
      for (std::size_t i = 0; i < count; ++i) {
        const char c = word[from + i];
        const bool letter = any_case && c >= 'A' && c <= 'Z';
        const auto byte = static_cast<unsigned char>(letter ? c - 'A' + 'a' : c);
        bytes |= uint64_t{byte} << (8 * i);
        if (letter) cases |= uint64_t{0x20} << (8 * i);
      }
    };
    pack(0, head_size, head, head_case);
    if (size > 8) pack(size - 8, 8, tail, tail_case);
    for (std::size_t i = 0; i < size; ++i) text[i] = word[i];
  }

  uint64_t head = 0;  // the first eight bytes or fewer
  uint64_t head_case = 0;
  uint64_t tail = 0;  // the last eight bytes of a keyword longer than eight
  uint64_t tail_case = 0;
  char text[N] = {};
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
      const bool any_case = i < 8 ? (kKeyword.head_case >> (8 * i)) & 0x20
                                  : (kKeyword.tail_case >> (8 * (i - (kSize - 8)))) & 0x20;
      const char c = any_case ? AsCapital(s[i]) : s[i];
      if (c != kKeyword.text[i]) return false;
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

StatementKind ClassifyStatement(std::string_view s, int16_t clean_flag,
                                std::string_view previous_line) {
  const Statement st(s);
  // Each keyword of the table can only match a statement that begins with
  // its first letter: only those are tried, in the table's order.
  switch (st.FirstCapital()) {
    case 'I':
      if (st.Word<"IF">()) {
        return st.CodeEndsWithThen() ? StatementKind::kBlockIf : StatementKind::kSingleLineIf;
      }
      break;
    case 'E':
      if (st.Word<"END IF">()) return StatementKind::kEndIf;
      if (st.Word<"ELSE">() || st.Word<"ELSEIF">()) return StatementKind::kElse;
      if (st.Word<"END SELECT">()) return StatementKind::kEndSelect;
      break;
    case 'S':
      if (st.Word<"SELECT CASE">()) return StatementKind::kSelectCase;
      // A procedure heading carries no line number: the name is taken from
      // a fixed position.
      if (st.Bare(s) && st.n() >= 4 && st.Word<"SUB">() && s[3] == ' ') return StatementKind::kSub;
      break;
    case 'C':
      if (st.Word<"CASE">() && st.Last() != ':') return StatementKind::kCase;
      break;
    case 'W':
      if (st.Word<"WHILE">()) return StatementKind::kWhile;
      if (st.Word<"WEND">()) return StatementKind::kWend;
      break;
    case 'D':
      if (st.Word<"DO">()) return StatementKind::kDo;
      break;
    case 'F':
      if (st.Bare(s) && st.n() >= 9 && !(clean_flag == 1 && BeginsWithApostrophe(previous_line)) &&
          st.Word<"FUNCTION">() && s[8] == ' ') {
        return StatementKind::kFunction;
      }
      // A FOR kept whole with its NEXT opens no block.
      if (st.Word<"FOR">() && !st.HoldsNext()) return StatementKind::kFor;
      break;
    case 'L':
      if (st.Word<"LOOP">()) return StatementKind::kLoop;
      break;
    case 'N':
      if (st.Word<"NEXT">()) return StatementKind::kNext;
      break;
    default:
      break;
  }
  return StatementKind::kPlain;
}

}  // namespace strata
