#include "structure/block_classifier.h"

#include <string>

#include "console/text_rules.h"
#include "console/words.h"

namespace strata {
namespace {

// The statement behind its line number, with the tests of the table.
class Statement {
 public:
  explicit Statement(std::string_view s) : s_(s.substr(PastLineNumber(s))) {}

  std::size_t n() const { return s_.size(); }
  /// The statement begins with the keyword as a word of its own.
  bool Word(std::string_view word) const { return BeginsWithWord(s_, word); }
  /// The statement itself, letters as they stand, begins with the word.
  bool WordAsWritten(std::string_view word) const {
    return s_.starts_with(word) && BeginsWithWord(s_, word);
  }
  /// The statement's code, without a remark behind it and without blanks
  /// or tabs at its end, ends with THEN as a word of its own.
  bool CodeEndsWithThen() const {
    std::string_view code = s_.substr(0, RemarkStart());
    while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.remove_suffix(1);
    return code.size() >= 4 && WordAt(code, code.size() - 4, "THEN");
  }
  bool Contains(std::string_view text) const { return s_.find(text) != std::string_view::npos; }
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
      if (st.Word("IF")) {
        return st.CodeEndsWithThen() ? StatementKind::kBlockIf : StatementKind::kSingleLineIf;
      }
      break;
    case 'E':
      if (st.Word("END IF")) return StatementKind::kEndIf;
      if (st.Word("ELSE") || st.Word("ELSEIF")) return StatementKind::kElse;
      if (st.Word("END SELECT")) return StatementKind::kEndSelect;
      break;
    case 'S':
      if (st.Word("SELECT CASE")) return StatementKind::kSelectCase;
      // A procedure heading carries no line number: the name is taken from
      // a fixed position.
      if (st.Bare(s) && st.n() >= 4 && st.Word("SUB") && s[3] == ' ') return StatementKind::kSub;
      break;
    case 'C':
      if (st.Word("CASE") && st.Last() != ':') return StatementKind::kCase;
      break;
    case 'W':
      if (st.Word("WHILE")) return StatementKind::kWhile;
      if (st.Word("WEND")) return StatementKind::kWend;
      break;
    case 'D':
      if (st.Word("DO")) return StatementKind::kDo;
      break;
    case 'F':
      if (st.Bare(s) && st.n() >= 9 && !(clean_flag == 1 && BeginsWithApostrophe(previous_line)) &&
          st.Word("FUNCTION") && s[8] == ' ') {
        return StatementKind::kFunction;
      }
      // FOR alone is compared in its own letters.
      if (st.WordAsWritten("FOR") && !st.Contains("NEXT ")) return StatementKind::kFor;
      break;
    case 'L':
      if (st.Word("LOOP")) return StatementKind::kLoop;
      break;
    case 'N':
      if (st.Word("NEXT")) return StatementKind::kNext;
      break;
    default:
      break;
  }
  return StatementKind::kPlain;
}

}  // namespace strata
