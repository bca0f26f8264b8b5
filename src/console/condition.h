#pragma once
// The failure conditions of the program. Every device and text operation
// that cannot do its work raises one of these as a Failure; only the
// statement trap, the missing-file trap and the fatal report catch them.

#include <exception>

namespace strata {

enum class Condition {
  kIllegalFunctionCall,
  kOverflow,
  kOutOfStringSpace,
  kFileNotFound,
  kPathNotFound,
  kBadFileName,
  kPermissionDenied,
  kPathFileAccessError,
  kTooManyFiles,
  kDiskNotReady,
  kDiskFull,
  kInputPastEndOfFile,
  kBadFileNameOrNumber,
  kBadFileMode,
  kDeviceTimeout,
  kOutOfPaper,
  kDeviceFault,
  kDeviceUnavailable,
  kDeviceIoError,
  // More blocks open at once than any program has: the run cannot go on,
  // so no trap swallows it (EndsTheRun).
  kTooManyOpenBlocks,
};

/// The fixed message of a condition, exactly as the fatal report shows it.
const char* MessageOf(Condition condition);

/// True for a condition that ends the run even inside the statement trap.
inline bool EndsTheRun(Condition condition) { return condition == Condition::kTooManyOpenBlocks; }

/// A raised failure condition.
class Failure : public std::exception {
 public:
  explicit Failure(Condition condition) : condition_(condition) {}
  Condition condition() const { return condition_; }
  const char* what() const noexcept override { return MessageOf(condition_); }

 private:
  Condition condition_;
};

/// Raises the condition.
[[noreturn]] void Raise(Condition condition);

/// Ctrl-C or Ctrl-Break typed at the file prompt. It is not a failure
/// condition: no trap sees it, and the top of the program ends with "*Break*".
struct BreakRequest {};

}  // namespace strata
