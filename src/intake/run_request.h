#pragma once
// What a run over one source is given besides the mode flags.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/ports.h"
#include "console/text_encoding.h"
#include "intake/run_progress.h"

namespace strata {

class InputFile;
class ListingSink;
class OutputFile;
class PrivateSpool;
class RowKeeper;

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
  /// The file at host_path opened already (a batch command read it before
  /// the run), read as file 1 in place of opening the path again.
  std::unique_ptr<InputFile> source_file;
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
  /// When set, also takes every line the highlighter shows on the screen
  /// (the batch listing).
  ListingSink* sink = nullptr;
  /// Pages counted as on paper also without the printer: every piece of a
  /// cut line is a line of its page, so that the pages (and the index's
  /// page numbers) are those of the printout.
  bool printout_pages = false;
  /// Told how far the run has come (a batch command's progress line);
  /// nothing for the menu.
  RunProgress* progress = nullptr;
};

/// Why a cleaned copy is not saved when text follows the Ctrl-Z that ends
/// its source at that line.
std::string EndMarkCopyMessage(long line);

}  // namespace strata
