// strata format: the formatter's copy of each program (the clean job's copy
// with the file's line ends and blank lines kept) written in place, checked
// or shown as a diff, over files and folder trees, in parallel.

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/formatted_copy.h"
#include "cli/in_place_write.h"
#include "cli/ordered_pool.h"
#include "cli/program_folder.h"
#include "cli/unified_diff.h"
#include "console/condition.h"
#include "host/headless_ports.h"
#include "host/stream_ports.h"

namespace strata {
namespace {

/// One source to format: a FILE argument, a program found in a folder, or
/// standard input.
struct Job {
  /// The name it is known by in messages and output (the path as found).
  std::string argument;
  /// The request for the run, made on the main thread (standard input is
  /// read there); nothing when it could not be made (it is reported).
  std::optional<RunRequest> request;
};

/// Tells what the formatting of one source came to and writes what goes
/// out; returns the exit status it calls for.
int Deliver(Batch& batch, const FormatOptions& options, const Job& job,
            FormattedCopy& formatted) {
  WriteStandardError(formatted.messages);
  if (formatted.end == FormatEnd::kTrouble) return kExitTrouble;
  if (formatted.end == FormatEnd::kRefused) return kExitNotSameProgram;
  const bool from_stdin = formatted.host_path.empty();
  try {
    if (options.check || options.diff) {
      if (!formatted.changed) return kExitDone;
      if (options.check) WriteStandardOutput(job.argument + "\n");
      if (options.diff) {
        const std::string label = from_stdin ? std::string(kStdinSourceName) : job.argument;
        std::unique_ptr<InputFile> source =
            from_stdin ? std::make_unique<SpoolInputFile>(formatted.source_spool)
                       : batch.files().Open(formatted.host_path);
        FdOutputFile out(STDOUT_FILENO, false);
        WriteUnifiedDiff(label, label, DiffLineReader(ReaderOf(std::move(source))),
                         DiffLineReader(ReaderOf(std::make_unique<SpoolInputFile>(formatted.copy))),
                         [&out](std::string_view bytes) { out.Write(bytes); });
      }
      return kExitWouldChange;
    }
    if (options.to_stdout || from_stdin) {
      formatted.copy->CopyTo(STDOUT_FILENO);
      return kExitDone;
    }
  } catch (const Failure& failure) {
    // Standard output that takes nothing more ends the command.
    ReportFailure("standard output", failure);
    throw;
  }
  if (!formatted.changed) return kExitDone;  // the file stays untouched
  try {
    ReplaceFileContent(batch.files(), formatted.host_path, *formatted.copy);
  } catch (const Failure& failure) {
    ReportFailure(job.argument, failure);
    return kExitTrouble;
  }
  return kExitDone;
}

}  // namespace

int FormatCommand(const FormatOptions& options) {
  const std::optional<DateSetting> date = HeaderDateSetting();
  if (!date) return kExitTrouble;
  int status = kExitDone;
  auto raise_status = [&status](int to) { status = std::max(status, to); };

  // The names, the diffs or the copies that go to standard output must not
  // go into a source being read (`>> count.bas`).
  const bool to_standard_output =
      options.check || options.diff || options.to_stdout ||
      std::find(options.paths.begin(), options.paths.end(), "-") != options.paths.end();
  NoPrinter printer;
  Batch batch(printer, date->epoch);
  batch.set_encoding(options.encoding);
  if (to_standard_output) batch.WritesStandardOutput();
  // The sources in order: a folder gives its programs where it stands.
  std::vector<Job> jobs;
  for (const std::string& path : options.paths) {
    if (path != "-" && batch.files().Kind(path) == EntryKind::kDirectory) {
      FolderPrograms found = ProgramsInFolder(path);
      if (found.trouble) raise_status(kExitTrouble);
      for (std::string& program : found.paths) jobs.push_back(Job{std::move(program), {}});
    } else {
      jobs.push_back(Job{path, {}});
    }
  }
  for (Job& job : jobs) {
    job.request = batch.Request(job.argument);
    if (!job.request) raise_status(kExitTrouble);
  }

  const unsigned workers =
      static_cast<unsigned>(std::min<std::size_t>(ProcessorsToUse(), jobs.size()));
  // Every worker has devices of its own (a run of one file after the other
  // uses the first).
  std::vector<std::unique_ptr<NoPrinter>> printers;
  std::vector<std::unique_ptr<Batch>> batches;
  for (unsigned i = 0; i < std::max(workers, 1u); ++i) {
    printers.push_back(std::make_unique<NoPrinter>());
    batches.push_back(std::make_unique<Batch>(*printers.back(), date->epoch));
    batches.back()->set_encoding(options.encoding);
    if (to_standard_output) batches.back()->WritesStandardOutput();
  }
  try {
    RunInOrder<FormattedCopy>(
        jobs.size(), workers,
        [&](unsigned worker, std::size_t item) {
          Job& job = jobs[item];
          if (!job.request) return FormattedCopy{};
          return FormatSource(*batches[worker], options.comments, job.argument,
                              std::move(*job.request));
        },
        [&](std::size_t item, FormattedCopy& formatted) {
          raise_status(Deliver(batch, options, jobs[item], formatted));
        });
  } catch (const Failure&) {
    raise_status(kExitTrouble);
  }
  // The sources rewritten are on the disk before the command says it is done.
  if (!batch.SyncFolders()) raise_status(kExitTrouble);
  return status;
}

}  // namespace strata
