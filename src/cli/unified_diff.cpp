/*
 * Turns two texts into lists of lines and lets the dtl library compare them and write the hunks.
 */
#include "cli/unified_diff.h"

#include <dtl/dtl.hpp>

#include <sstream>
#include <vector>

namespace strata {
namespace {

// A final LF adds no empty line: "a\nb" and "a\nb\n" both give a and b, "a\n\n" gives a and an
// empty line.
std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string UnifiedDiff(std::string_view old_label, std::string_view new_label,
                        std::string_view old_text, std::string_view new_text) {
  if (old_text == new_text) return std::string();
  dtl::Diff<std::string, std::vector<std::string>> diff(LinesOf(old_text), LinesOf(new_text));
  diff.compose();
  // Groups the edits found by compose, so it must follow it.
  diff.composeUnifiedHunks();
  std::ostringstream out;
  out << "--- " << old_label << "\n+++ " << new_label << "\n";
  diff.printUnifiedFormat(out);
  return out.str();
}

}  // namespace strata
