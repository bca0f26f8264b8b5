#include "intake/clean_copy_check.h"

#include <memory>
#include <utility>

#include "check/written_copy_check.h"
#include "console/condition.h"
#include "console/file_table.h"

namespace strata {
namespace {

constexpr int kSourceFile = 1;
constexpr int kCleanFile = 2;

/// The check, shown the copy's writes by the file table.
class CheckingTap final : public WriteTap {
 public:
  explicit CheckingTap(std::unique_ptr<InputFile> source) : check(std::move(source)) {}
  void Take(std::string_view bytes) override { check.Take(bytes); }
  WrittenCopyCheck check;
};

}  // namespace

void StartCleanCopyCheck(FileTable& files) {
  if (!files.Staged(kCleanFile)) return;
  files.Tap(kCleanFile, std::make_unique<CheckingTap>(files.OpenAgain(kSourceFile)));
}

std::optional<std::string> CheckCleanCopy(FileTable& files, Whereabouts& where) {
  where = Whereabouts{"checking the cleaned copy", 0};
  // A copy written straight through (to standard output) is not there to
  // be checked.
  if (!files.Staged(kCleanFile)) return std::nullopt;
  // Every byte of the copy is written, and so shown to the check.
  files.Flush(kCleanFile);
  std::unique_ptr<WriteTap> tap = files.Untap(kCleanFile);
  auto* checking = dynamic_cast<CheckingTap*>(tap.get());
  // A staged copy that no check was shown is never saved.
  if (checking == nullptr) Raise(Condition::kBadFileMode);
  const SameProgramVerdict verdict = checking->check.Verdict();
  if (verdict.same) return std::nullopt;
  return ChangedMeaningMessage(verdict.source_line);
}

std::string ChangedMeaningMessage(long source_line) {
  return "Meaning would change at line " + std::to_string(source_line);
}

}  // namespace strata
