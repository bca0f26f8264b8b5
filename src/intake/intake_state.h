#pragma once
// The state of one run over a source file.

#include <cstdint>
#include <optional>
#include <string>

#include "console/condition.h"
#include "intake/run_progress.h"

namespace strata {

struct IntakeState {
  /// Told how far the run has come (a batch command's progress line);
  /// nothing for the menu.
  RunProgress* progress = nullptr;
  /// The source name, upper-cased; after opening, the bare file name that
  /// the page headers show.
  std::string SourceName;
  /// The cleaned copy's name.
  std::string CleanName;
  std::string StatusBar;
  int16_t PauseFlag = 0;
  /// Why the cleaned copy of a finished clean run was not saved (a failed
  /// write, or a copy that is not the same program as its source); empty
  /// when it was saved.
  std::string clean_copy_failure;
  /// The failed write or line behind it, with what failed and why in the
  /// system's words; nothing when the copy was saved or refused.
  std::optional<Failure> clean_copy_trouble;
  /// True when the copy was not saved because it is not the same program
  /// as its source.
  bool clean_copy_changes_program = false;
  /// True when a blank line of the source goes to the cleaned copy as a
  /// blank line (the formatter's copy); the clean jobs drop it.
  bool keep_blank_lines = false;
  /// The source line whose Ctrl-Z ended the file with text still after it
  /// (text no job reads); 0 when there was none.
  long text_after_end_mark_line = 0;
  /// Why the printout of a finished print run could not be completed;
  /// empty when it was.
  std::string print_failure;
  /// 1 while the current source line is a whole-line comment.
  int16_t CommentLineFlag = 0;
  /// A statement the splitter makes itself (the NEXT of a further
  /// counter) before it hands it to the structure engine; its memory
  /// serves every such statement of the run.
  std::string StatementText;
};

}  // namespace strata
