#include "intake/list_source.h"

#include <optional>
#include <string>
#include <utility>

#include "console/text_rules.h"
#include "intake/file_prompt.h"
#include "intake/listing_history.h"
#include "intake/listing_run.h"
#include "intake/read_back.h"
#include "program.h"
#include "traps/failure_note.h"
#include "ui/widgets.h"

namespace strata {
namespace {

/// Ends the keeping of the screen's rows when it goes.
struct RowsKept {
  ScreenModel& screen;
  ~RowsKept() { screen.StopKeepingRows(); }
};

}  // namespace

RunEnd ListSource(Program& program) {
  std::optional<std::string> name = AskSourceName(program.console, program.modes, program.where);
  if (!name) return RunEnd::kMenu;
  if (name->empty()) {
    program.console.SetColor(kPlainColor);
    return RunEnd::kExit;
  }
  RunRequest request;
  request.source_name = Upper(*name);
  request.typed_name = std::move(*name);
  request.tell_print_failure = true;
  // The listing jobs keep what they draw, to be read again at the end; a
  // run whose temporary files cannot be made goes without.
  std::optional<ListingHistory> history;
  if (program.modes.CleanFlag == 0 && FailureOf([&history] { history.emplace(); })) {
    history.reset();
  }
  request.screen_rows = history ? &*history : nullptr;
  // However the run ends, the screen keeps no more rows for it.
  const RowsKept keeping{program.console.screen()};
  if (!ListFile(program, std::move(request)).finished) return RunEnd::kMenu;
  if (history && history->complete()) {
    ReadBack(program.console, *history);
  } else {
    WaitKey(program.console);
  }
  return RunEnd::kMenu;
}

RunOutcome ListFile(Program& program, RunRequest request) {
  ListingRun run(program, request);
  run.Start(request);
  RunOutcome outcome;
  if (!run.ReadSource()) return outcome;
  outcome.clean_failure = run.Finish(request);
  outcome.clean_refused = run.intake.clean_copy_changes_program;
  outcome.clean_trouble = run.intake.clean_copy_trouble;
  outcome.text_after_end_mark_line = run.intake.text_after_end_mark_line;
  outcome.copy_kept_for_end_mark =
      outcome.text_after_end_mark_line > 0 &&
      outcome.clean_failure == EndMarkCopyMessage(outcome.text_after_end_mark_line);
  if (program.modes.CleanFlag != 1) outcome.pages = run.emitting.PageNumber - 1;
  outcome.finished = true;
  return outcome;
}

}  // namespace strata
