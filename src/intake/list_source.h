#pragma once
// One run of the program over one source file: the menu's run, which asks
// for the name and waits for a key at the end, and the run a batch command
// starts over a name it was given, with no prompt and no wait.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/condition.h"
#include "intake/run_request.h"

namespace strata {

struct Program;

enum class RunEnd {
  kMenu,  // back to the menu (end of file, or ESC during the run or at the prompt)
  kExit,  // an empty file name: the program ends
};

/// The menu's run: the file prompt, the run over the file named there and
/// the wait for a key after the closing message.
RunEnd ListSource(Program& program);

/// How a run over one file ended.
struct RunOutcome {
  /// False when ESC ended it before the end of the file.
  bool finished = false;
  /// Why the cleaned copy was not saved: a failed write's condition, or
  /// the first source line whose meaning the copy would change. Empty when
  /// it was saved.
  std::string clean_failure;
  /// True when that is because the copy is not the same program as its
  /// source (the batch commands exit 1 for it, not 2).
  bool clean_refused = false;
  /// The failure behind a copy not saved for a failed write or line.
  std::optional<Failure> clean_trouble;
  /// The source line whose Ctrl-Z ended the file with text after it, which
  /// the run did not read; 0 when there was none.
  long text_after_end_mark_line = 0;
  /// True when a staged cleaned copy was held back for that text: it would
  /// have lost it (clean_failure says so).
  bool copy_kept_for_end_mark = false;
  /// The pages of a listing, the index's among them.
  int32_t pages = 0;
};

/// A run over the named source, from the set-up to the closing message,
/// without the prompt and without the final wait.
RunOutcome ListFile(Program& program, RunRequest request);

}  // namespace strata
