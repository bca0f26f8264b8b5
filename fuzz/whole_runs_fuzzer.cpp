// libFuzzer target: arbitrary bytes as a source file, through whole runs of
// the four jobs on the in-memory devices (the file system in memory too).
// A run fails the fuzzer when it waits for a key it was never given (a
// hang), when a clean run finishes without its copy, when a temporary file
// is left behind, or when a cleaned copy is not the same program as its
// source. The formatter's copy (blank lines and line ends kept) must be the
// same program too. A fatal report is no finding: the program ends with its
// report and removes what it was writing, and that is checked too.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "check/same_program.h"
#include "console/condition.h"
#include "host/stream_ports.h"
#include "intake/list_source.h"
#include "intake/source_check.h"
#include "listing/keyword_table.h"
#include "support/memory_devices.h"

namespace {

using strata::RunEnd;

constexpr char kSource[] = "FUZZ.BAS";
constexpr char kCopy[] = "FUZZ.NEW";

[[noreturn]] void Finding(int mode, const std::string& what) {
  std::fprintf(stderr, "\n*** job %d: %s\n", mode, what.c_str());
  std::abort();
}

/// One run of the job over the bytes as the source file.
void RunJob(int mode, std::string_view bytes, bool text) {
  strata::testing::Rig rig;
  strata::Program& program = rig.program;
  strata::FillKeywordTable(program.keywords);
  program.modes.RunMode = static_cast<int16_t>(mode);
  program.modes.PrinterFlag = mode == 2 ? 1 : 0;
  program.modes.CleanFlag = mode >= 3 ? 1 : 0;
  program.modes.CommentFlag = mode == 3 ? 1 : 0;
  rig.files.Store(kSource, bytes);
  // The name and Enter, then one key for every line the run reads and one
  // for the closing wait; a source that is no text is refused at the
  // prompt, and the empty name typed next ends the program.
  rig.keys.Type("FUZZ\r");
  rig.keys.Type(text ? std::string(bytes.size() + 8, 'x') : std::string("\r"));
  // The bytes of the cleaned copy as they are written, to say what differs.
  std::string written;
  program.console.files().ChangeWrittenBytes([&written](std::string_view out) {
    written.append(out);
    return std::string(out);
  });

  RunEnd end = RunEnd::kMenu;
  bool fatal = false;
  try {
    end = strata::ListSource(program);
  } catch (const strata::Failure&) {
    // The fatal report closes every file before the program ends.
    fatal = true;
    rig.console.CloseAll();
  } catch (const strata::testing::OutOfKeys&) {
    Finding(mode, "the run waited for a key that never came");
  }

  for (const std::string& name : rig.files.Names()) {
    if (name != kSource && name != kCopy) Finding(mode, "a file was left behind: " + name);
  }
  const std::optional<std::string> copy = rig.files.Load(kCopy);
  if (!text) {
    if (end != RunEnd::kExit || fatal) Finding(mode, "a source that is no text was not refused");
    if (copy) Finding(mode, "a source that is no text got a cleaned copy");
    return;
  }
  if (mode < 3 || fatal) {
    if (copy) Finding(mode, "a copy was written by a run that did not finish a clean job");
    return;
  }
  const std::string failure = strata::testing::CleanCopyFailureShown(rig.console.screen());
  if (failure.rfind("Meaning would change", 0) == 0) {
    Finding(mode, "the cleaned copy is not the same program: " + failure + ": " +
                      strata::CompareProgramTexts(bytes, written).detail);
  }
  if (failure.empty() && !copy) Finding(mode, "a finished clean run left no copy");
  if (!failure.empty() && copy) Finding(mode, "a copy that could not be saved is there");
  if (copy) {
    // The checker once more, on the copy as saved.
    const strata::SameProgramVerdict verdict = strata::CompareProgramTexts(bytes, *copy);
    if (!verdict.same) {
      Finding(mode, "the saved copy is not the same program: line " +
                        std::to_string(verdict.source_line) + ": " + verdict.detail);
    }
  }
}

/// The formatter's copy of the bytes (the clean job's copy with the blank
/// lines kept and LF or CR LF line ends) by a run of the clean job with or
/// without comments; nothing when the run did not finish with a copy.
std::optional<std::string> FormatterCopy(int mode, std::string_view bytes, bool lf) {
  strata::testing::Rig rig;
  strata::Program& program = rig.program;
  strata::FillKeywordTable(program.keywords);
  program.modes.RunMode = static_cast<int16_t>(mode);
  program.modes.CleanFlag = 1;
  program.modes.CommentFlag = mode == 3 ? 1 : 0;
  rig.files.Store(kSource, bytes);
  rig.keys.Type(std::string(bytes.size() + 8, 'x'));
  std::string copy;
  strata::RunRequest request;
  request.source_name = kSource;
  request.clean_output = std::make_unique<strata::MemoryOutputFile>(copy);
  request.keep_blank_lines = true;
  request.lf_line_ends = lf;
  try {
    const strata::RunOutcome outcome = strata::ListFile(program, std::move(request));
    if (!outcome.finished || !outcome.clean_failure.empty()) return std::nullopt;
  } catch (const strata::Failure&) {
    return std::nullopt;
  } catch (const strata::testing::OutOfKeys&) {
    Finding(mode, "the formatter's run waited for a key that never came");
  }
  return copy;
}

/// The formatter's copy is the same program as its source.
void RunFormatter(int mode, std::string_view bytes, bool lf) {
  const std::optional<std::string> copy = FormatterCopy(mode, bytes, lf);
  if (!copy) return;
  const strata::SameProgramVerdict verdict = strata::CompareProgramTexts(bytes, *copy);
  if (!verdict.same) {
    Finding(mode, "the formatter's copy is not the same program: line " +
                      std::to_string(verdict.source_line) + ": " + verdict.detail);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool text = strata::NotTextReason(bytes).empty();
  for (int mode = 1; mode <= 4; ++mode) RunJob(mode, bytes, text);
  if (text) {
    RunFormatter(3, bytes, false);
    RunFormatter(4, bytes, true);
  }
  return 0;
}
