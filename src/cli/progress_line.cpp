#include "cli/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "cli/batch.h"

namespace strata {
namespace {

// Back to the start of the line, and the rest of it blanked.
constexpr std::string_view kClearLine = "\r\x1b[K";

int64_t SteadyMs() {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  return std::chrono::duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ProgressLine::ProgressLine(std::string name, uint64_t total_bytes)
    : ProgressLine(std::move(name), total_bytes, SteadyMs, WriteStandardError) {}

ProgressLine::ProgressLine(std::string name, uint64_t total_bytes, Clock clock, Writer writer)
    : name_(std::move(name)),
      total_bytes_(total_bytes),
      clock_(std::move(clock)),
      writer_(std::move(writer)),
      start_ms_(clock_()) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Reached(long lines, uint64_t bytes, int32_t pages) {
  const int64_t now = clock_();
  if (now - start_ms_ <= kQuietMs) return;
  if (shown_ && now - drawn_ms_ < kRedrawMs) return;
  std::string what;
  if (total_bytes_ > 0) {
    // The bytes of the lines are counted with a two-byte line end: never
    // more than 99% before the end.
    what = std::to_string(std::min<uint64_t>(99, bytes * 100 / total_bytes_)) + "%, ";
  }
  what += "line " + std::to_string(lines);
  if (pages > 0) what += ", page " + std::to_string(pages);
  std::string line = "strata: ";
  // A long name gives way, so that the line stays on one row.
  const std::size_t room = kWidth - std::min(kWidth, line.size() + 2 + what.size());
  if (name_.size() <= room) {
    line += name_;
  } else {
    const std::size_t keep = std::min(name_.size(), room > 3 ? room - 3 : 0);
    line += "..." + name_.substr(name_.size() - keep);
  }
  line += ": ";
  line += what;
  writer_(std::string(kClearLine) + line);
  shown_ = true;
  drawn_ms_ = now;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  shown_ = false;
  writer_(kClearLine);
}

bool ProgressBelongsOnStandardError(bool writes_standard_output) {
  if (::isatty(STDERR_FILENO) != 1) return false;
  return !writes_standard_output || ::isatty(STDOUT_FILENO) != 1;
}

}  // namespace strata
