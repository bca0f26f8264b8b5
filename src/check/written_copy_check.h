#pragma once
// The same-program check of a copy while it is being written: a thread of
// its own reads the source from its first byte and the copy's bytes as the
// writer gives them, cuts both into lines by the program's reading rules
// and compares them as statement streams, as CompareStatementStreams does
// (the same verdict, line and detail). The writer is held up only while
// the check is a feed's length behind; once the check has its verdict it
// takes nothing more. A copy given whole in one small write (a small
// program's) is checked when the verdict is asked for, on the thread that
// asks, with no thread started for it.

#include <exception>
#include <memory>
#include <string_view>
#include <thread>

#include "check/copy_feed.h"
#include "check/same_program.h"
#include "console/ports.h"

namespace strata {

class WrittenCopyCheck {
 public:
  /// The copy's bytes the check may be behind by: four of the file
  /// table's writes.
  static constexpr std::size_t kFeedSize = 256 * 1024;
  /// The copy's bytes given before the check's thread is started: a copy
  /// shorter than one of the file table's writes is checked in order
  /// (4,000 three-line files: 0.14 s, 0.40 s with a thread for each).
  static constexpr std::size_t kStartAt = 64 * 1024;

  /// The check of the copy against the source given, which from here on
  /// is read by the check alone.
  explicit WrittenCopyCheck(std::unique_ptr<InputFile> source) : source_(std::move(source)) {}
  /// A check still running is stopped where it is, and waited for.
  ~WrittenCopyCheck();
  WrittenCopyCheck(const WrittenCopyCheck&) = delete;
  WrittenCopyCheck& operator=(const WrittenCopyCheck&) = delete;

  /// The copy's next bytes, from the thread that writes it. Raises "Out
  /// of string space" when no thread can be had for the check.
  void Take(std::string_view bytes) {
    if (!thread_.joinable() && given_ + bytes.size() >= kStartAt) Start();
    given_ += bytes.size();
    feed_.Put(bytes);
  }
  /// The copy is complete: the verdict, once the check has come to it.
  /// Raises what the check raised (a source that could not be read, a line
  /// too long), as the check made afterwards would have. Once only.
  SameProgramVerdict Verdict();

 private:
  /// Starts the check's thread.
  void Start();
  void Compare(std::unique_ptr<InputFile> source);

  CopyFeed feed_{kFeedSize};
  /// The source until the check takes it.
  std::unique_ptr<InputFile> source_;
  /// The copy's bytes given so far.
  std::size_t given_ = 0;
  // Set by the check's thread, read once it has been joined.
  SameProgramVerdict verdict_;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace strata
