#include "cli/formatted_copy.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "check/written_copy_check.h"
#include "console/condition.h"
#include "console/dos_names.h"
#include "console/ports.h"
#include "host/stream_ports.h"

namespace strata {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr char kCtrlZ = 26;

/// The source as a file to read: standard input kept aside, or its host
/// file.
std::unique_ptr<InputFile> OpenSource(FileSystem& files, const FormattedCopy& result) {
  if (result.host_path.empty()) return std::make_unique<SpoolInputFile>(result.source_spool);
  return files.Open(result.host_path);
}

/// Every byte of an input, a chunk at a time, to the action.
template <class Action>
void ReadThrough(InputFile& input, Action&& action) {
  auto chunk = std::make_unique_for_overwrite<char[]>(kChunk);
  for (std::size_t n; (n = input.Read(chunk.get(), kChunk)) > 0;) {
    action(std::string_view(chunk.get(), n));
  }
}

/// The formatted copy's spool, whose every write the check is shown once
/// the spool took it.
class CheckedSpoolOutput final : public OutputFile {
 public:
  CheckedSpoolOutput(std::shared_ptr<PrivateSpool> spool, WrittenCopyCheck& check)
      : spool_(std::move(spool)), check_(check) {}
  void Write(std::string_view bytes) override {
    spool_.Write(bytes);
    check_.Take(bytes);
  }
  void Close() override { spool_.Close(); }
  std::optional<Failure> first_failure() const override { return spool_.first_failure(); }

 private:
  SpoolOutputFile spool_;
  WrittenCopyCheck& check_;
};

}  // namespace

void SourceShape::Add(std::string_view bytes) {
  for (const char c : bytes) {
    if (after_ctrl_z_) {
      // What DOS files carry after their end (more Ctrl-Z, line ends,
      // blanks, tabs, byte 0) is no text.
      if (cut_line_ == 0 && c != kCtrlZ && c != '\0' && c != '\r' && c != '\n' && c != ' ' &&
          c != '\t') {
        cut_line_ = ctrl_z_line_;
      }
      continue;
    }
    if (after_cr_) {
      after_cr_ = false;
      ++lines_ended_;
      if (c == '\n') {
        ++cr_lf_;
        if (first_ == LineEnd::kNone) first_ = LineEnd::kCrLf;
        continue;
      }
      // A lone CR ends a line but is neither style.
    }
    if (c == kCtrlZ) {
      after_ctrl_z_ = true;
      ctrl_z_line_ = lines_ended_ + 1;
    } else if (c == '\r') {
      after_cr_ = true;
    } else if (c == '\n') {
      ++lines_ended_;
      ++lf_;
      if (first_ == LineEnd::kNone) first_ = LineEnd::kLf;
    }
  }
}

bool SourceShape::CrLf() const { return cr_lf_ > lf_ || (cr_lf_ == lf_ && first_ == LineEnd::kCrLf); }

bool CopyDiffers(FileSystem& files, const FormattedCopy& result) {
  std::unique_ptr<InputFile> source = OpenSource(files, result);
  std::uint64_t at = 0;
  bool differs = false;
  std::string copy;
  ReadThrough(*source, [&](std::string_view bytes) {
    if (differs) return;
    result.copy->ReadAt(at, bytes.size(), copy);
    differs = copy != bytes;
    at += bytes.size();
  });
  return differs || at != result.copy->size();
}

FormattedCopy FormatSource(Batch& batch, bool comments, const std::string& argument,
                           RunRequest request) {
  FormattedCopy result;
  KeptReports kept;
  FileSystem& files = batch.files();
  try {
    if (request.source_spool) {
      result.source_spool = request.source_spool;
    } else {
      result.host_path = request.host_path.empty() ? FindHostPath(files, request.source_name)
                                                   : request.host_path;
    }
    // The line end the source's lines have; a source that cannot be read is
    // reported by the run, which reads it first.
    SourceShape shape;
    try {
      std::unique_ptr<InputFile> source = OpenSource(files, result);
      ReadThrough(*source, [&](std::string_view bytes) { shape.Add(bytes); });
    } catch (const Failure&) {
    }
    if (const long line = shape.LineCutByCtrlZ(); line > 0) {
      ReportProblem(argument + ":" + std::to_string(line),
                    "text after the end-of-file mark (Ctrl-Z) would be lost: not formatted");
      result.end = FormatEnd::kRefused;
      result.messages = kept.text();
      return result;
    }
    request.keep_blank_lines = true;
    request.lf_line_ends = !shape.CrLf();
    result.copy = std::make_shared<PrivateSpool>();
    // The check reads the source again on a thread of its own while the
    // run writes the copy; a run that fails drops it with its verdict. A
    // source that cannot be opened is the run's to report.
    std::optional<Failure> unopened;
    std::unique_ptr<InputFile> again;
    try {
      again = OpenSource(files, result);
    } catch (const Failure& failure) {
      unopened = failure;
    }
    std::optional<WrittenCopyCheck> check;
    if (again) {
      check.emplace(std::move(again));
      request.clean_output = std::make_unique<CheckedSpoolOutput>(result.copy, *check);
    } else {
      request.clean_output = std::make_unique<SpoolOutputFile>(result.copy);
    }
    if (!batch.Run(argument, CleanMode(comments), std::move(request))) {
      result.end = FormatEnd::kTrouble;
    } else if (!check) {
      // A copy that could not be checked is not let out.
      throw *unopened;
    } else if (const SameProgramVerdict verdict = check->Verdict(); !verdict.same) {
      ReportProblem(argument + ":" + std::to_string(verdict.source_line),
                    "Meaning would change");
      result.end = FormatEnd::kRefused;
    } else {
      result.changed = CopyDiffers(files, result);
      result.end = FormatEnd::kFormatted;
    }
  } catch (const Failure& failure) {
    ReportFailure(argument, failure);
    result.end = FormatEnd::kTrouble;
  } catch (const std::bad_alloc&) {
    ReportFailure(argument, Failure(Condition::kOutOfStringSpace));
    result.end = FormatEnd::kTrouble;
  }
  if (result.end != FormatEnd::kFormatted) result.copy.reset();
  result.messages = kept.text();
  return result;
}

}  // namespace strata
