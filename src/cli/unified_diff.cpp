#include "cli/unified_diff.h"

#include <dtl/dtl.hpp>

#include <vector>

namespace strata {
namespace {

/// The lines of a text, each with its LF; the last one without, when the
/// text does not end in one.
std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

using LineDiff = dtl::Diff<std::string, std::vector<std::string>>;

/// One line of a hunk behind its mark; a last line without its LF is
/// followed by the marker patch knows.
void AppendLine(std::string& out, char mark, const std::string& line) {
  out.push_back(mark);
  out.append(line);
  if (line.empty() || line.back() != '\n') out.append("\n\\ No newline at end of file\n");
}

void AppendLines(std::string& out, const std::vector<std::pair<std::string, dtl::elemInfo>>& lines) {
  for (const auto& [line, info] : lines) {
    const char mark = info.type == dtl::SES_ADD ? '+' : info.type == dtl::SES_DELETE ? '-' : ' ';
    AppendLine(out, mark, line);
  }
}

}  // namespace

std::string UnifiedDiff(std::string_view old_label, std::string_view new_label,
                        std::string_view old_text, std::string_view new_text) {
  if (old_text == new_text) return std::string();
  LineDiff diff(LinesOf(old_text), LinesOf(new_text));
  diff.compose();
  diff.composeUnifiedHunks();
  std::string out = "--- ";
  out.append(old_label);
  out.append("\n+++ ");
  out.append(new_label);
  out.push_back('\n');
  for (const auto& hunk : diff.getUniHunks()) {
    out.append("@@ -" + std::to_string(hunk.a) + "," + std::to_string(hunk.b) + " +" +
               std::to_string(hunk.c) + "," + std::to_string(hunk.d) + " @@\n");
    AppendLines(out, hunk.common[0]);
    AppendLines(out, hunk.change);
    AppendLines(out, hunk.common[1]);
  }
  return out;
}

}  // namespace strata
