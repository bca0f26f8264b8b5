#pragma once
// What the batch commands share: the devices of a console without a
// terminal, one run of the program over one file with its report, the exit
// statuses and the one-line messages on standard error.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/same_program.h"
#include "cli/progress_line.h"
#include "console/condition.h"
#include "console/text_encoding.h"
#include "host/folder_cache.h"
#include "host/headless_ports.h"
#include "host/posix_file_system.h"
#include "host/system_clock.h"
#include "intake/list_source.h"
#include "listing/modes.h"

namespace strata {

class ListingSink;
class PrinterPort;

/// Exit statuses of the batch commands.
inline constexpr int kExitDone = 0;
/// --check found a file that cleaning would change.
inline constexpr int kExitWouldChange = 1;
/// Bad usage, or a file that could not be read or written.
inline constexpr int kExitTrouble = 2;
/// format: a copy was refused because it would not be the same program.
inline constexpr int kExitNotSameProgram = 3;

/// The name a source read from standard input has in page headers.
inline constexpr const char* kStdinSourceName = "STDIN.BAS";

/// "strata: NAME: message" on standard error, or into the KeptReports of
/// the thread.
void ReportProblem(std::string_view name, std::string_view message);

/// The one line of a failure: "strata: SUBJECT: reason" for a failure said
/// of an output or a printer, else "strata: NAME:LINE: reason" inside the
/// source's run (LINE above 0) or "strata: NAME: reason". The reason is the
/// system's own words where it gave them.
void ReportFailure(std::string_view name, const Failure& failure, long source_line = 0);

/// While one lives, the messages ReportProblem gives on its thread are kept
/// in it, in order, in place of going to standard error: the work on one
/// file, done beside others, is told in the order of the files.
class KeptReports {
 public:
  KeptReports();
  ~KeptReports();
  KeptReports(const KeptReports&) = delete;
  KeptReports& operator=(const KeptReports&) = delete;
  /// The lines kept so far, each with its line end.
  const std::string& text() const { return text_; }

 private:
  friend void ReportProblem(std::string_view, std::string_view);
  std::string text_;
  KeptReports* outer_;
};

/// The header date's setting (SOURCE_DATE_EPOCH); a malformed one is
/// reported and gives nothing, and the command ends with kExitTrouble.
std::optional<DateSetting> HeaderDateSetting();

/// The mode flags of the menu's jobs.
Modes ScreenMode();
Modes PrintMode();
Modes CleanMode(bool comments);

/// The devices under every run of one batch command. The printer is the
/// command's own (standard output, a file, a PDF) or, for the commands that
/// print nothing, the menu's destination, never used.
class Batch {
 public:
  Batch(PrinterPort& printer, std::optional<int64_t> date_epoch);
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  FileSystem& files() { return files_; }
  /// The encoding every later run reads its source in (--encoding).
  void set_encoding(EncodingChoice choice) { encoding_ = choice; }
  /// Every later run that goes on for more than a second shows how far it
  /// has come on standard error, when that is a terminal and the command's
  /// output does not go to it too.
  void ShowProgress(bool writes_standard_output) {
    progress_ = ProgressBelongsOnStandardError(writes_standard_output);
  }

  /// The run request for a FILE argument: "-" is standard input, read here
  /// and named STDIN.BAS; a name that exists is read as it stands; any
  /// other is found as the menu finds it (upper-cased, ".BAS" appended when
  /// missing, DOS names and letter case), and a file not found that way is
  /// reported with the name looked for. Nothing, reported, when standard
  /// input cannot be read.
  std::optional<RunRequest> Request(const std::string& argument);

  /// One fresh run of the program over the file in the mode, its screen
  /// lines also to the sink when there is one; such a listing counts its
  /// pages as the printout does, for its index, and has no index when the
  /// file has no names. A file that is not text is
  /// refused before the run. A failure that ends the run
  /// (a missing file, a printer or disk that fails outside the statement
  /// trap, a cleaned copy that could not be saved) is reported under the
  /// argument's name; true when the run went to the end of the file with
  /// nothing to report.
  bool Run(const std::string& argument, const Modes& modes, RunRequest request,
           ListingSink* sink = nullptr);
  /// True when the last Run was false because its cleaned copy was not the
  /// same program as its source.
  bool refused() const { return refused_; }
  /// The pages the last Run listed or printed.
  int32_t pages() const { return pages_; }
  /// From here on no run reads standard output as its source: the command
  /// writes there (a listing, the files to clean, a diff).
  void WritesStandardOutput();
  /// The copies saved so far reach the disk with their folders: each
  /// folder a copy was moved into is synced once here, not after every
  /// copy. A command that saves copies calls it before it tells its end;
  /// false, reported, when a folder could not be synced.
  bool SyncFolders();

 private:
  NoDisplay display_;
  NoKeys keys_;
  SystemClock clock_;
  PosixFileSystem host_files_;
  /// Each folder is listed once for the whole command, however many of its
  /// files it is given.
  FolderCache files_{host_files_};
  PrinterPort& printer_;
  /// The bytes of a source read before its run, for every file in turn.
  static constexpr std::size_t kBufferSize = 64 * 1024;
  std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  bool refused_ = false;
  int32_t pages_ = 0;
  std::vector<FileIdentity> also_written_;
  EncodingChoice encoding_ = EncodingChoice::kAuto;
  bool progress_ = false;
};

/// Writes the bytes to standard output; raises "Device fault" and the like
/// when it cannot take them.
void WriteStandardOutput(std::string_view bytes);

/// Writes the bytes to standard error (messages kept for their turn);
/// standard error that cannot take them leaves nothing else to tell.
void WriteStandardError(std::string_view bytes);

/// The bytes of an input, read as they are asked for (the input lives as
/// long as the reader).
ByteReader ReaderOf(std::unique_ptr<InputFile> input);

/// A request's source opened again, from its first byte: standard input
/// kept aside, the file at its host path, or the file found by its DOS name
/// as the menu finds it. Raises the file conditions.
std::unique_ptr<InputFile> OpenSourceAgain(FileSystem& files, const RunRequest& request);

}  // namespace strata
