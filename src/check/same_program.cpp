/*
 * Reads two programs as statement streams in step and stops at the first pair that differs, or at
 * the end of both. Texts in hand go through a reader that cuts one line per call, so the style of
 * line ends makes no difference.
 */
#include "check/same_program.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace strata {
namespace {

std::string Quoted(const std::optional<ProgramStatement>& statement, std::string_view at_end) {
  if (!statement) return std::string(at_end);
  std::string quoted = "\"";
  quoted.append(Describe(*statement)).append("\" (line ");
  quoted.append(std::to_string(statement->line)).append(")");
  return quoted;
}

}  // namespace

SameProgramVerdict CompareStatementStreams(LineReader source, LineReader copy) {
  StatementStream from(std::move(source));
  StatementStream to(std::move(copy));
  for (;;) {
    std::optional<ProgramStatement> a = from.Next();
    std::optional<ProgramStatement> b = to.Next();
    if (!a && !b) return SameProgramVerdict{};
    if (a && b && *a == *b) continue;
    SameProgramVerdict verdict;
    verdict.same = false;
    // When the copy runs on past the source, no source statement is left to point at, so the count
    // of lines read stands in, at least 1.
    verdict.source_line = a ? a->line : std::max(1L, from.lines_read());
    verdict.detail = "source " + Quoted(a, "ends") + ", copy " + Quoted(b, "ends");
    return verdict;
  }
}

LineReader TextLineReader(std::string_view text) {
  // Ctrl-Z ends a text file.
  auto rest = std::make_shared<std::string_view>(text.substr(0, text.find('\x1a')));
  // Copies of the reader share one position through the pointer.
  return [rest](std::string& line) {
    std::string_view& s = *rest;
    // A final line end adds no empty line: "A\n" gives only "A".
    if (s.empty()) return false;
    // The line ends at its first CR or LF; the NULs in it are left out.
    std::size_t end = s.find('\n');
    const std::size_t cr = s.substr(0, end).find('\r');
    if (cr != std::string_view::npos) end = cr;
    const std::string_view piece = s.substr(0, end);
    if (piece.find('\0') == std::string_view::npos) {
      line.assign(piece);
    } else {
      line.clear();
      for (char c : piece) {
        if (c != '\0') line.push_back(c);
      }
    }
    if (end == std::string_view::npos) {
      s = {};
      return true;
    }
    std::size_t after = end + 1;
    // CR LF is one line end: in "A\r\nB" `after` moves from 2 to 3, else an empty line would shift
    // the numbering.
    if (s[end] == '\r' && after < s.size() && s[after] == '\n') ++after;
    s.remove_prefix(after);
    return true;
  };
}

SameProgramVerdict CompareProgramTexts(std::string_view source, std::string_view copy) {
  return CompareStatementStreams(TextLineReader(source), TextLineReader(copy));
}

}  // namespace strata
