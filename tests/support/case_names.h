#pragma once
// Names for the cases of parametrised suites, made from the text a case is
// about, so that a test list and a failure say which case it was.

#include <cstddef>
#include <string>
#include <string_view>

namespace strata::testing {

/// The case's number and its text as a test name: letters and digits kept,
/// every run of other characters one underscore, at most 40 characters of
/// the text ("3_PRINT_A_X"; "4_blank" for a text of blanks, "5_marks" for
/// one of other characters only).
inline std::string CaseName(std::size_t index, std::string_view text) {
  std::string name = std::to_string(index) + "_";
  for (char c : text) {
    if (name.size() >= 40) break;
    const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (word) {
      name.push_back(c);
    } else if (name.back() != '_') {
      name.push_back('_');
    }
  }
  // A text without letters or digits says what it is instead.
  if (name.back() == '_' && name.find_first_not_of("0123456789") == name.size() - 1) {
    name += text.find_first_not_of(" \t") == std::string_view::npos ? "blank" : "marks";
  } else if (name.back() == '_') {
    name.pop_back();
  }
  return name;
}

}  // namespace strata::testing
