#include "structure/block_classifier.h"

#include <string>

#include "console/text_rules.h"

namespace strata {
namespace {

// The statement and its upper-cased form, with the tests of the table.
class Statement {
 public:
  explicit Statement(std::string_view s) : s_(s), upper_(Upper(s)) {}

  std::size_t n() const { return s_.size(); }
  /// The upper-cased statement starts with the word.
  bool Starts(std::string_view word) const { return upper_.starts_with(word); }
  /// The statement itself, letters as they stand, starts with the word.
  bool StartsAsWritten(std::string_view word) const { return s_.starts_with(word); }
  bool Ends(std::string_view word) const { return upper_.ends_with(word); }
  /// Character k (from 1) is a blank; past the end it is not.
  bool BlankAt(std::size_t k) const { return k <= s_.size() && s_[k - 1] == ' '; }
  /// The keyword stands alone or is followed by a blank.
  bool Word(std::string_view word) const {
    return Starts(word) && (n() == word.size() || BlankAt(word.size() + 1));
  }
  bool Contains(std::string_view text) const { return s_.find(text) != std::string_view::npos; }
  char Last() const { return s_.empty() ? '\0' : s_.back(); }

 private:
  std::string_view s_;
  std::string upper_;
};

}  // namespace

bool BeginsWithApostrophe(std::string_view line) {
  const std::size_t first = LeadingBlanks(line);
  return first < line.size() && line[first] == '\'';
}

StatementKind ClassifyStatement(std::string_view s, int16_t clean_flag,
                                std::string_view previous_line) {
  const Statement st(s);
  const std::size_t n = st.n();
  if (n >= 4 && st.Starts("IF") && st.BlankAt(3) && !st.Ends("THEN")) {
    return StatementKind::kSingleLineIf;
  }
  if (n >= 4 && st.Starts("IF") && st.Ends("THEN") && st.BlankAt(3)) {
    return StatementKind::kBlockIf;
  }
  if (n >= 6 && st.Starts("END IF")) return StatementKind::kEndIf;
  if (n >= 4 && (st.Word("ELSE") || st.Word("ELSEIF"))) return StatementKind::kElse;
  if (n >= 11 && st.Starts("SELECT CASE")) return StatementKind::kSelectCase;
  if (n >= 4 && st.Starts("CASE") && st.Last() != ':') return StatementKind::kCase;
  if (n >= 10 && st.Starts("END SELECT")) return StatementKind::kEndSelect;
  if (n >= 5 && st.Word("WHILE")) return StatementKind::kWhile;
  if (n >= 4 && st.Word("WEND")) return StatementKind::kWend;
  if (n >= 2 && st.Word("DO")) return StatementKind::kDo;
  if (n >= 3 && st.Starts("SUB") && st.BlankAt(4)) return StatementKind::kSub;
  if (n >= 8 && !(clean_flag == 1 && BeginsWithApostrophe(previous_line)) &&
      st.Starts("FUNCTION") && st.BlankAt(9)) {
    return StatementKind::kFunction;
  }
  if (n >= 4 && st.Word("LOOP")) return StatementKind::kLoop;
  // FOR alone is compared in its own letters and needs no blank after it.
  if (n >= 3 && st.StartsAsWritten("FOR") && !st.Contains("NEXT ")) return StatementKind::kFor;
  if (n >= 4 && st.Word("NEXT")) return StatementKind::kNext;
  return StatementKind::kPlain;
}

const char* KindName(StatementKind kind) {
  switch (kind) {
    case StatementKind::kSingleLineIf:
      return "single-line IF";
    case StatementKind::kBlockIf:
      return "block IF";
    case StatementKind::kEndIf:
      return "END IF";
    case StatementKind::kElse:
      return "ELSE";
    case StatementKind::kSelectCase:
      return "SELECT CASE";
    case StatementKind::kCase:
      return "CASE";
    case StatementKind::kEndSelect:
      return "END SELECT";
    case StatementKind::kWhile:
      return "WHILE";
    case StatementKind::kWend:
      return "WEND";
    case StatementKind::kDo:
      return "DO";
    case StatementKind::kSub:
      return "SUB";
    case StatementKind::kFunction:
      return "FUNCTION";
    case StatementKind::kLoop:
      return "LOOP";
    case StatementKind::kFor:
      return "FOR";
    case StatementKind::kNext:
      return "NEXT";
    case StatementKind::kPlain:
      return "plain";
  }
  return "plain";
}

}  // namespace strata
