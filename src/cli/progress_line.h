#pragma once
// The progress line of a long batch job on a terminal: once a run has gone
// on for more than a second, one line on standard error says how far it
// has come ("strata: big.bas: 45%, line 120000, page 1800"), redrawn in
// place a few times a second and cleared when the run ends, so that
// nothing of it stays on the screen or mixes with a message.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "intake/run_progress.h"

namespace strata {

class ProgressLine : public RunProgress {
 public:
  /// The time in milliseconds, from any start.
  using Clock = std::function<int64_t()>;
  /// Where the line's bytes go.
  using Writer = std::function<void(std::string_view)>;

  /// A line on standard error with the steady clock.
  ProgressLine(std::string name, uint64_t total_bytes);
  ProgressLine(std::string name, uint64_t total_bytes, Clock clock, Writer writer);
  /// Clears the line.
  ~ProgressLine() override;
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Reached(long lines, uint64_t bytes, int32_t pages) override;
  /// Takes the line away, when one is shown.
  void Clear();

  /// How long a run goes on before its progress is shown, and how often
  /// the line is redrawn at most.
  static constexpr int64_t kQuietMs = 1000;
  static constexpr int64_t kRedrawMs = 200;
  /// The longest line drawn: it must not wrap on an 80-column terminal.
  static constexpr std::size_t kWidth = 79;

 private:
  std::string name_;
  uint64_t total_bytes_;
  Clock clock_;
  Writer writer_;
  int64_t start_ms_;
  int64_t drawn_ms_ = 0;
  bool shown_ = false;
};

/// True when standard error is a terminal, where a progress line belongs,
/// and the command's output (when it writes to standard output) does not go
/// to a terminal, where the line would come between its lines.
bool ProgressBelongsOnStandardError(bool writes_standard_output);

}  // namespace strata
