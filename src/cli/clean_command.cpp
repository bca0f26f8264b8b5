// strata clean: the cleaned copy of the clean jobs, as NAME.NEW beside each
// source, to a chosen file, to standard output, checked or shown as a diff.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "check/same_program.h"
#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/unified_diff.h"
#include "console/condition.h"
#include "host/headless_ports.h"
#include "host/private_spool.h"
#include "host/stream_ports.h"
#include "intake/clean_copy_check.h"

namespace strata {
namespace {

/// Where a cleaned copy goes when it is written somewhere.
enum class Target { kBesideSource, kStandardOutput, kChosenPath };

enum class Cleaned { kDone, kRefused, kTrouble };

/// Fills the buffer as far as the bytes go; the number of bytes put in.
std::size_t ReadFull(const ByteReader& read, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::size_t n = read(buffer + done, size - done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

/// True when the two inputs hold the same bytes.
bool SameBytes(const ByteReader& a, const ByteReader& b) {
  constexpr std::size_t kChunk = 64 * 1024;
  std::string left(kChunk, '\0');
  std::string right(kChunk, '\0');
  for (;;) {
    const std::size_t n = ReadFull(a, left.data(), kChunk);
    const std::size_t m = ReadFull(b, right.data(), kChunk);
    if (n != m || std::string_view(left).substr(0, n) != std::string_view(right).substr(0, m)) {
      return false;
    }
    if (n < kChunk) return true;
  }
}

/// Cleans one file to its target. A copy that goes to a file is checked by
/// the run before it is saved. One written straight through (standard
/// output, a device) is out before it could be checked; keeping it for a
/// check afterwards would make the run's memory grow with the file.
Cleaned CleanToTarget(Batch& batch, const CleanOptions& options, const std::string& file,
                      RunRequest request) {
  Target target = Target::kBesideSource;
  if (options.to_stdout || (options.output && *options.output == "-")) {
    target = Target::kStandardOutput;
  } else if (options.output) {
    target = Target::kChosenPath;
  } else if (file == "-") {
    // A program read from standard input has no place of its own: its
    // cleaned copy goes to standard output, as from any filter.
    target = Target::kStandardOutput;
  }

  std::unique_ptr<OutputFile> straight;
  if (target == Target::kStandardOutput) {
    straight = std::make_unique<FdOutputFile>(STDOUT_FILENO, false, kStandardOutputName);
  } else if (target == Target::kChosenPath) {
    const std::string& path = *options.output;
    const EntryKind kind = batch.files().Kind(path);
    if (kind == EntryKind::kDirectory) {
      ReportFailure(path, Failure(Condition::kPathFileAccessError, EISDIR));
      return Cleaned::kTrouble;
    }
    if (NamesStandardOutput(path)) {
      straight = std::make_unique<FdOutputFile>(STDOUT_FILENO, false, path);
    } else if (kind == EntryKind::kOther) {
      // A device or pipe is written straight through, never replaced.
      try {
        straight = OpenDeviceOutput(path);
      } catch (const Failure& failure) {
        ReportFailure(path, failure);
        return Cleaned::kTrouble;
      }
    }
    request.clean_path = path;
  }

  if (straight) request.clean_output = std::move(straight);
  if (!batch.Run(file, CleanMode(options.comments), std::move(request))) {
    return batch.refused() ? Cleaned::kRefused : Cleaned::kTrouble;
  }
  return Cleaned::kDone;
}

}  // namespace

int CleanCommand(const CleanOptions& options) {
  const std::optional<DateSetting> date = HeaderDateSetting();
  if (!date) return kExitTrouble;
  NoPrinter printer;
  Batch batch(printer, date->epoch);
  // The files that would change, or the diff, go to standard output.
  if (options.check || options.diff) batch.WritesStandardOutput();
  batch.set_encoding(options.encoding);
  // A copy, the names or the diff that go to standard output.
  const bool to_standard_output =
      options.to_stdout || options.check || options.diff ||
      (options.output && *options.output == "-") ||
      std::find(options.files.begin(), options.files.end(), "-") != options.files.end();
  batch.ShowProgress(to_standard_output);

  bool trouble = false;
  bool would_change = false;
  // A copy found not to be the same program as its source is not given out.
  bool refused = false;
  for (const std::string& file : options.files) {
    std::optional<RunRequest> request = batch.Request(file);
    if (!request) {
      trouble = true;
      continue;
    }
    if (!options.check && !options.diff) {
      const Cleaned cleaned = CleanToTarget(batch, options, file, std::move(*request));
      if (cleaned == Cleaned::kTrouble) trouble = true;
      if (cleaned == Cleaned::kRefused) refused = true;
      continue;
    }

    // Checked or shown as a diff: the cleaned copy is kept aside in a
    // private spool and compared with the source as it stands, both read
    // again as they are needed.
    RunRequest source_request;
    source_request.source_name = request->source_name;
    source_request.host_path = request->host_path;
    source_request.source_spool = request->source_spool;
    std::shared_ptr<PrivateSpool> cleaned;
    try {
      cleaned = std::make_shared<PrivateSpool>();
    } catch (const Failure& failure) {
      ReportProblem(file, failure.what());
      trouble = true;
      continue;
    }
    request->clean_output = std::make_unique<SpoolOutputFile>(cleaned);
    if (!batch.Run(file, CleanMode(options.comments), std::move(*request))) {
      (batch.refused() ? refused : trouble) = true;
      continue;
    }
    try {
      auto source = [&] { return ReaderOf(OpenSourceAgain(batch.files(), source_request)); };
      auto copy = [&] { return ReaderOf(std::make_unique<SpoolInputFile>(cleaned)); };
      if (SameBytes(source(), copy())) continue;
      // The copy in hand is checked as a saved one is.
      const SameProgramVerdict verdict =
          CompareStatementStreams(ByteLineReader(source()), ByteLineReader(copy()));
      if (!verdict.same) {
        ReportProblem(file, ChangedMeaningMessage(verdict.source_line));
        refused = true;
        continue;
      }
      would_change = true;
      if (options.check) {
        WriteStandardOutput(file + "\n");
      } else {
        const std::string label = file == "-" ? std::string(kStdinSourceName) : file;
        FdOutputFile out(STDOUT_FILENO, false);
        WriteUnifiedDiff(label, label, DiffLineReader(source()), DiffLineReader(copy()),
                         [&out](std::string_view bytes) { out.Write(bytes); });
      }
    } catch (const Failure& failure) {
      ReportFailure(file, failure);
      trouble = true;
    }
  }
  // The copies saved are on the disk before the command says it is done.
  if (!batch.SyncFolders()) trouble = true;
  if (trouble) return kExitTrouble;
  if (refused || (options.check && would_change)) return kExitWouldChange;
  return kExitDone;
}

}  // namespace strata
