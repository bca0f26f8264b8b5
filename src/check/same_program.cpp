#include "check/same_program.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace strata {
namespace {

std::string Quoted(const StatementRead* statement, std::string_view at_end) {
  if (statement == nullptr) return std::string(at_end);
  std::string quoted = "\"";
  quoted.append(Describe(Written(*statement))).append("\" (line ");
  quoted.append(std::to_string(statement->line)).append(")");
  return quoted;
}

/// Compares the statement streams of two texts read by the readers given.
template <typename Reader>
SameProgramVerdict CompareStreams(Reader source, Reader copy) {
  StatementStream from(std::move(source));
  StatementStream to(std::move(copy));
  std::string text_a, text_b;
  for (;;) {
    // Two lines alike but for the blanks they start with say the same
    // (unless a comment box starts there): they are passed over unread
    // (clean of the 50,000-line bench program: 138 M instructions, 175 M without).
    if (const std::optional<std::string_view> line = from.UpcomingLine()) {
      const std::optional<std::string_view> copy_line = to.UpcomingLine();
      if (copy_line && *line == *copy_line && !from.StartsCommentBox(*line)) {
        from.SkipUpcomingLine();
        to.SkipUpcomingLine();
        continue;
      }
    }
    // The source's next statement written alone on the copy's next line
    // (a colon-joined statement split, a single-line IF in block form): the
    // line is passed over unread (clean of the 50,000-line bench program:
    // the check's thread 62.3 M instructions, 80.7 M without).
    if (const StatementRead* next = from.Peek()) {
      const std::optional<std::string_view> copy_line = to.UpcomingLine();
      if (copy_line && StatementStream::ReadsAs(*copy_line, *next)) {
        from.Next();
        to.SkipUpcomingLine();
        continue;
      }
    }
    const StatementRead* a = from.Next();
    const StatementRead* b = to.Next();
    if (a == nullptr && b == nullptr) return SameProgramVerdict{};
    if (a != nullptr && b != nullptr && SameStatement(*a, *b, text_a, text_b)) continue;
    SameProgramVerdict verdict;
    verdict.same = false;
    verdict.source_line = a != nullptr ? a->line : std::max(1L, from.lines_read());
    verdict.detail = "source " + Quoted(a, "ends") + ", copy " + Quoted(b, "ends");
    return verdict;
  }
}

}  // namespace

SameProgramVerdict CompareStatementStreams(LineReader source, LineReader copy) {
  return CompareStreams(std::move(source), std::move(copy));
}

SameProgramVerdict CompareStatementStreams(LineSource source, LineSource copy) {
  return CompareStreams(std::move(source), std::move(copy));
}

LineReader ByteLineReader(ByteReader read) {
  constexpr std::size_t kChunk = 64 * 1024;
  // The bytes read in and not taken yet are buffer[next, end).
  struct State {
    ByteReader read;
    std::string buffer;
    std::size_t next = 0;
    bool at_end = false;  // the input is used up, or Ctrl-Z was met
    /// Reads more bytes in, keeping those not taken; false when none came.
    bool More() {
      if (at_end) return false;
      buffer.erase(0, next);
      next = 0;
      const std::size_t had = buffer.size();
      buffer.resize(had + kChunk);
      const std::size_t n = read(buffer.data() + had, kChunk);
      buffer.resize(had + n);
      // Ctrl-Z ends a text file.
      if (const std::size_t z = buffer.find('\x1a', had); z != std::string::npos) {
        buffer.resize(z);
        at_end = true;
      }
      if (n == 0) at_end = true;
      return buffer.size() > had;
    }
  };
  auto state = std::make_shared<State>();
  state->read = std::move(read);
  return [state](std::string& line) {
    State& s = *state;
    if (s.next == s.buffer.size() && !s.More()) return false;
    // The line ends at its first CR or LF; the NULs in it are left out.
    std::size_t end = s.buffer.find_first_of("\r\n", s.next);
    while (end == std::string::npos) {
      const std::size_t searched = s.buffer.size() - s.next;
      if (!s.More()) break;
      end = s.buffer.find_first_of("\r\n", s.next + searched);
    }
    const std::size_t stop = end == std::string::npos ? s.buffer.size() : end;
    const std::string_view piece = std::string_view(s.buffer).substr(s.next, stop - s.next);
    if (piece.find('\0') == std::string_view::npos) {
      line.assign(piece);
    } else {
      line.clear();
      for (char c : piece) {
        if (c != '\0') line.push_back(c);
      }
    }
    if (end == std::string::npos) {
      s.next = s.buffer.size();
      return true;
    }
    s.next = end + 1;
    if (s.buffer[end] == '\r') {
      // A CR LF is one line end, also when the LF is still to be read.
      if (s.next == s.buffer.size()) {
        s.buffer.erase(0, s.next);
        s.next = 0;
        s.More();
      }
      if (s.next < s.buffer.size() && s.buffer[s.next] == '\n') ++s.next;
    }
    return true;
  };
}

LineReader TextLineReader(std::string_view text) {
  return ByteLineReader([text](char* buffer, std::size_t size) mutable {
    const std::size_t n = std::min(size, text.size());
    std::copy_n(text.data(), n, buffer);
    text.remove_prefix(n);
    return n;
  });
}

SameProgramVerdict CompareProgramTexts(std::string_view source, std::string_view copy) {
  return CompareStatementStreams(TextLineReader(source), TextLineReader(copy));
}

}  // namespace strata
