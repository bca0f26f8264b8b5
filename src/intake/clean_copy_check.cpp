#include "intake/clean_copy_check.h"

#include "check/same_program.h"
#include "console/file_table.h"

namespace strata {
namespace {

constexpr int kSourceFile = 1;
constexpr int kCleanFile = 2;
/// The number the staged copy is read back as.
constexpr int kCopyReadBack = 3;

}  // namespace

LineSource FileTableLines(FileTable& files, int number) {
  return LineSource(files, number);
}

std::optional<std::string> CheckCleanCopy(FileTable& files, Whereabouts& where) {
  where = Whereabouts{"checking the cleaned copy", 0};
  // A copy written straight through (to standard output) is not there to
  // be read back.
  if (!files.Staged(kCleanFile)) return std::nullopt;
  files.Rewind(kSourceFile);
  files.ReadStagedBack(kCopyReadBack, kCleanFile);
  SameProgramVerdict verdict = CompareStatementStreams(FileTableLines(files, kSourceFile),
                                                       FileTableLines(files, kCopyReadBack));
  files.CloseFile(kCopyReadBack);
  if (verdict.same) return std::nullopt;
  return ChangedMeaningMessage(verdict.source_line);
}

std::string ChangedMeaningMessage(long source_line) {
  return "Meaning would change at line " + std::to_string(source_line);
}

}  // namespace strata
