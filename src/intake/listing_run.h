#pragma once
// One run over one source file: the state that lives as long as the run,
// made fresh for it, and the stages a statement passes in order (the
// splitter's hand-over, the layout, the emitter), each built with the state
// it works on. What outlives a run (the console, the modes, the keyword
// table, PreviousLine, where the program is) stays in the Program.

#include <optional>
#include <string>

#include "console/condition.h"
#include "intake/intake_state.h"
#include "intake/run_request.h"
#include "listing/emitter.h"
#include "listing/emitter_state.h"
#include "listing/lead_line_state.h"
#include "listing/name_index.h"
#include "structure/layout_buffers.h"
#include "structure/layout_context.h"

namespace strata {

struct Program;

/// Keeps the first failure of a line of the cleaned copy and raises it on.
class NotingCopyFailures final : public CopyLineRunner {
 public:
  explicit NotingCopyFailures(std::optional<Failure>& note) : note_(note) {}
  void Run(void (*line)(Emitter&, std::string&), Emitter& emitter, std::string& text) override;

 private:
  std::optional<Failure>& note_;
};

class ListingRun {
 public:
  /// A run before its set-up: the lead lines empty, page and line 1, no
  /// names, nothing failed, not paused; the takers of its lines chosen from
  /// the modes and the request.
  ListingRun(Program& program, const RunRequest& request);
  ListingRun(const ListingRun&) = delete;
  ListingRun& operator=(const ListingRun&) = delete;

  /// The printer width, the cleared window with the status bar on row 25,
  /// the source open as file 1 and, in the clean modes, the cleaned copy
  /// open as file 2. The cleaned copy is staged: it replaces an earlier
  /// copy only when the run reaches the end of the file.
  void Start(RunRequest& request);

  /// The reading loop: each line is offered to the keyboard and then split
  /// into statements. False when ESC ended the run (files closed).
  bool ReadSource();

  /// The end of the file: the cleaned copy saved unless it cannot be, files
  /// closed, form feeds, the name index in the listing modes, the closing
  /// message. Returns why the cleaned copy was not saved (empty when it
  /// was).
  std::string Finish(const RunRequest& request);

  // The run's state.
  IntakeState intake;
  EmitterState emitting;
  LeadLineState structure;
  LayoutBuffers buffers;
  NameIndex names;
  NotingCopyFailures copy_failures{emitting.clean_copy_failure};

  // Its stages: the emitter before the layout, which hands its lines to it.
  Emitter emitter;
  LayoutContext layout;

 private:
  bool TakeKeys();
  void KeepBlankLine();
  void SaveCleanCopy();

  Program& program_;
};

}  // namespace strata
