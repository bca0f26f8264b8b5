#pragma once
// The failure conditions of the program. Every device and text operation
// that cannot do its work raises one of these as a Failure; only the
// statement trap, the missing-file trap and the fatal report catch them.

#include <exception>
#include <string>
#include <string_view>
#include <utility>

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
  // An output or the printer is the very file being read: nothing is
  // written, since the run would feed on its own output.
  kInputIsOutput,
};

/// The fixed message of a condition, exactly as the fatal report shows it.
const char* MessageOf(Condition condition);

/// True for a condition that ends the run even inside the statement trap.
inline bool EndsTheRun(Condition condition) { return condition == Condition::kTooManyOpenBlocks; }

/// A raised failure condition. The menu shows only its fixed message; the
/// batch commands also say what failed (an output path, a printer) and why
/// in the system's words.
class Failure : public std::exception {
 public:
  explicit Failure(Condition condition) : condition_(condition) {}
  /// A failure the system reported with this errno value.
  Failure(Condition condition, int error_number)
      : condition_(condition), error_number_(error_number) {}
  /// A failure with its reason in words ("command not found").
  Failure(Condition condition, std::string reason)
      : condition_(condition), reason_(std::move(reason)) {}

  Condition condition() const { return condition_; }
  /// The fixed message of the condition.
  const char* what() const noexcept override { return MessageOf(condition_); }
  /// The errno value the system gave, 0 when it gave none.
  int error_number() const { return error_number_; }
  /// What failed, when that is not the source being run: an output path,
  /// "printer '|lp'". Empty when nobody has said.
  const std::string& subject() const { return subject_; }
  /// Why, as a user of the system reads it: the reason given, else the
  /// system's text for the errno value, else the fixed message.
  std::string Reason() const;
  /// The same failure said of the subject, unless it names one already.
  Failure About(std::string_view subject) const;

  friend bool operator==(const Failure& failure, Condition condition) {
    return failure.condition_ == condition;
  }

 private:
  Condition condition_;
  int error_number_ = 0;
  std::string reason_;
  std::string subject_;
};

/// Raises the condition.
[[noreturn]] void Raise(Condition condition);
/// Raises the condition the system reported with this errno value.
[[noreturn]] void RaiseSystem(Condition condition, int error_number);

/// Runs the action; a failure it raises is raised on as said of the
/// subject (an output, a printer), unless it names one already.
template <class Action>
decltype(auto) Concerning(std::string_view subject, Action&& action) {
  try {
    return std::forward<Action>(action)();
  } catch (const Failure& failure) {
    throw failure.About(subject);
  }
}

/// Ctrl-C or Ctrl-Break typed at the file prompt. It is not a failure
/// condition: no trap sees it, and the top of the program ends with "*Break*".
struct BreakRequest {};

}  // namespace strata
