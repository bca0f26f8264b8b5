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
#include "console/ports.h"
#include "console/text_encoding.h"

namespace strata {

struct Program;
class OutputFile;
class RowKeeper;
class PrivateSpool;

enum class RunEnd {
  kMenu,  // back to the menu (end of file, or ESC during the run or at the prompt)
  kExit,  // an empty file name: the program ends
};

/// The menu's run: the file prompt, the run over the file named there and
/// the wait for a key after the closing message.
RunEnd ListSource(Program& program);

/// What a run over one named source is given besides the mode flags. The
/// menu gives the name alone; a batch command may give the source's bytes
/// (standard input) and another place for the cleaned copy.
struct RunRequest {
  /// The DOS name, upper-cased and with its extension (the page headers
  /// show it).
  std::string source_name;
  /// The name as the user spelled it, by which the file is found first
  /// (empty: source_name).
  std::string typed_name;
  /// The host path the source is opened at as it stands, without the DOS
  /// rules (a batch command's FILE that exists as given); empty: the file
  /// is found by its typed or DOS name.
  std::string host_path;
  /// The source itself (standard input, kept aside in a private spool),
  /// read as file 1 in place of opening the name.
  std::shared_ptr<PrivateSpool> source_spool;
  /// The regular file the source was read from when it is standard input
  /// redirected from a file.
  std::optional<FileIdentity> source_identity;
  /// Files the run's command writes besides the printer and the cleaned
  /// copy (standard output of a listing, when it is a regular file): the
  /// source must be none of them.
  std::vector<FileIdentity> also_written;
  /// The cleaned copy goes to this output, straight through, in place of
  /// NAME.NEW beside the source...
  std::unique_ptr<OutputFile> clean_output;
  /// ... or, when no output is given, is staged and moved to this host path
  /// (empty: NAME.NEW beside the source, as the menu writes it).
  std::string clean_path;
  /// The formatter's copy: the blank lines of the source are kept where they
  /// stand (the clean jobs drop them) ...
  bool keep_blank_lines = false;
  /// ... and its lines end in LF alone in place of CR LF.
  bool lf_line_ends = false;
  /// A printer failure at the end of the run is told on row 23 in place of
  /// "where the printout went" (the menu); without it the failure is
  /// raised (the batch commands report it themselves).
  bool tell_print_failure = false;
  /// The source's encoding (the menu's sources are code page 437).
  TextEncoding encoding = TextEncoding::kCp437;
  /// Keeps the rows the run draws in the window, from its first line to
  /// the closing message (the menu's listing jobs, to be read again).
  RowKeeper* screen_rows = nullptr;
};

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

/// Why a cleaned copy is not saved when text follows the Ctrl-Z that ends
/// its source at that line.
std::string EndMarkCopyMessage(long line);

/// A run over the named source, from the set-up to the closing message,
/// without the prompt and without the final wait.
RunOutcome ListFile(Program& program, RunRequest request);

}  // namespace strata
