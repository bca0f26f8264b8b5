#pragma once
// The line emitter of a run, built once for it: the devices it writes to,
// the modes and the keyword table it reads, its own state, the lead line it
// prints, the two things of the reading loop it looks at, and the takers of
// its lines, chosen here from the modes.

#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "listing/emitter_state.h"
#include "listing/keyword_table.h"
#include "listing/lead_line_state.h"
#include "listing/line_takers.h"
#include "listing/modes.h"

namespace strata {

class Emitter;

/// Runs each line of a clean mode. Such a line belongs to the cleaned copy:
/// one that cannot be made or written leaves the copy incomplete, which the
/// end of the run must know even though the statement trap swallows the
/// failure. The run gives the emitter a runner that notes the first failure
/// and raises it on.
class CopyLineRunner {
 public:
  /// Runs line(emitter, text).
  virtual void Run(void (*line)(Emitter&, std::string&), Emitter& emitter, std::string& text) = 0;

 protected:
  ~CopyLineRunner() = default;
};

class Emitter {
 public:
  /// The takers are chosen from the modes as they stand now, the sink of
  /// the batch listing and the source's encoding (state.source_encoding);
  /// `copy_runner` runs the lines of the clean modes.
  Emitter(Console& console, const Modes& modes, const KeywordTable& keywords, EmitterState& state,
          LeadLineState& lead, std::string& PreviousLine, const std::string& source_name,
          const int16_t& comment_line_flag, ListingSink* sink, CopyLineRunner& copy_runner);
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  Console& console;
  const Modes& modes;
  const KeywordTable& keywords;
  EmitterState& state;
  LeadLineState& lead;
  /// The last piece as KEYWORDS made it; it outlives a run.
  std::string& PreviousLine;
  /// The bare file name that the page headers show.
  const std::string& source_name;
  /// 1 while the current source line is a whole-line comment.
  const int16_t& comment_line_flag;

  /// The screen and the sink; every line moves the screen's cursor on.
  ScreenTaker& screen() { return screen_; }
  /// The printer, when the listing goes there.
  PrinterTaker* printer() { return printer_ ? &*printer_ : nullptr; }
  /// The cleaned copy, in the clean modes.
  CopyTaker* copy() { return copy_ ? &*copy_ : nullptr; }
  /// True when the cleaned copy is the only taker that gets anything: no
  /// printer, and nothing drawn on a screen or for a sink.
  bool copy_only() const { return copy_only_; }
  CopyLineRunner& copy_runner() { return copy_runner_; }

 private:
  ScreenTaker screen_;
  std::optional<PrinterTaker> printer_;
  std::optional<CopyTaker> copy_;
  bool copy_only_;
  CopyLineRunner& copy_runner_;
};

}  // namespace strata
