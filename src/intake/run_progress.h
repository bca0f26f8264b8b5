#pragma once
// Told how far a run has come, every so many source lines: a batch command
// shows it on a terminal while a long job runs.

#include <cstdint>

namespace strata {

class RunProgress {
 public:
  virtual ~RunProgress() = default;
  /// The source lines read so far, about how many bytes they held, and the
  /// pages listed so far.
  virtual void Reached(long lines, uint64_t bytes, int32_t pages) = 0;
};

/// How many source lines a run reads between two reports.
inline constexpr long kProgressEveryLines = 512;

}  // namespace strata
