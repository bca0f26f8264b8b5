/*
 * Turns failures into text and throws them. A raise function throws a Failure made from a
 * condition, with or without a system error number; whoever catches it can name what it concerns
 * with About and ask Reason for the words to show.
 */
#include "console/condition.h"

#include <cstring>

namespace strata {

const char* MessageOf(Condition condition) {
  switch (condition) {
    case Condition::kIllegalFunctionCall: return "Illegal function call";
    case Condition::kOverflow: return "Overflow";
    case Condition::kOutOfStringSpace: return "Out of string space";
    case Condition::kFileNotFound: return "File not found";
    case Condition::kPathNotFound: return "Path not found";
    case Condition::kBadFileName: return "Bad file name";
    case Condition::kPermissionDenied: return "Permission denied";
    case Condition::kPathFileAccessError: return "Path/File access error";
    case Condition::kTooManyFiles: return "Too many files";
    case Condition::kDiskNotReady: return "Disk not ready";
    case Condition::kDiskFull: return "Disk full";
    case Condition::kInputPastEndOfFile: return "Input past end of file";
    case Condition::kBadFileNameOrNumber: return "Bad file name or number";
    case Condition::kBadFileMode: return "Bad file mode";
    case Condition::kDeviceTimeout: return "Device timeout";
    case Condition::kOutOfPaper: return "Out of paper";
    case Condition::kDeviceFault: return "Device fault";
    case Condition::kDeviceUnavailable: return "Device unavailable";
    case Condition::kDeviceIoError: return "Device I/O error";
    case Condition::kTooManyOpenBlocks: return "More than 255 blocks open at once";
    case Condition::kInputIsOutput: return "Source file is the input and the output";
  }
  // Reached only by a value outside the cases above, so the result is never null.
  return "Device I/O error";
}

std::string Failure::Reason() const {
  // The most specific text wins: the failure's own reason, then the system's words for a nonzero
  // error number, then the condition's fixed message.
  if (!reason_.empty()) return reason_;
  if (error_number_ != 0) return std::strerror(error_number_);
  return MessageOf(condition_);
}

Failure Failure::About(std::string_view subject) const {
  Failure said = *this;
  // The first subject named stays: About("a") followed by About("b") still speaks of "a". The
  // failure asked is left unchanged; the copy carries the subject.
  if (said.subject_.empty()) said.subject_ = subject;
  return said;
}

void Raise(Condition condition) { throw Failure(condition); }

void RaiseSystem(Condition condition, int error_number) {
  throw Failure(condition, error_number);
}

}  // namespace strata
