#include "check/written_copy_check.h"

#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "check/statement_stream.h"
#include "console/condition.h"
#include "console/file_table.h"
#include "console/ports.h"

namespace strata {
namespace {

/// The copy as the check's file table reads it: the bytes of the feed.
class FeedInput final : public InputFile {
 public:
  explicit FeedInput(CopyFeed& feed) : feed_(feed) {}
  std::size_t Read(char* buffer, std::size_t size) override { return feed_.Get(buffer, size); }

 private:
  CopyFeed& feed_;
};

/// The check's file table reads only the inputs it is given: it never
/// names a file, so the files of the program stay with the thread that
/// owns them.
class NoFiles final : public FileSystem {
 public:
  EntryKind Kind(const std::string&) override { return EntryKind::kMissing; }
  std::vector<std::string> List(const std::string&) override { Raise(Condition::kBadFileName); }
  std::unique_ptr<InputFile> Open(const std::string&) override { Raise(Condition::kBadFileName); }
  std::unique_ptr<OutputFile> Create(const std::string&) override {
    Raise(Condition::kBadFileName);
  }
  void Rename(const std::string&, const std::string&) override { Raise(Condition::kBadFileName); }
  void Remove(const std::string&) override { Raise(Condition::kBadFileName); }
};

constexpr int kSource = 1;
constexpr int kCopy = 2;

}  // namespace

void WrittenCopyCheck::Start() {
  // A check whose thread could not be had lost its source with it, and can
  // never give a verdict.
  if (!source_) Raise(Condition::kOutOfStringSpace);
  try {
    thread_ = std::thread(&WrittenCopyCheck::Compare, this, std::move(source_));
  } catch (const std::system_error&) {
    Raise(Condition::kOutOfStringSpace);
  }
}

WrittenCopyCheck::~WrittenCopyCheck() {
  if (!thread_.joinable()) return;
  feed_.Stop();
  thread_.join();
}

void WrittenCopyCheck::Compare(std::unique_ptr<InputFile> source) {
  try {
    NoFiles no_files;
    FileTable table(no_files);
    table.OpenInput(kSource, std::move(source), "source");
    table.OpenInput(kCopy, std::make_unique<FeedInput>(feed_), "copy");
    verdict_ = CompareStatementStreams(LineSource(table, kSource), LineSource(table, kCopy));
  } catch (...) {
    failure_ = std::current_exception();
  }
  // The verdict is in: the rest of the copy is not needed.
  feed_.Stop();
}

SameProgramVerdict WrittenCopyCheck::Verdict() {
  feed_.End();
  if (thread_.joinable()) {
    thread_.join();
  } else {
    // The whole copy is in the feed: the check is made here.
    if (!source_) Raise(Condition::kOutOfStringSpace);
    Compare(std::move(source_));
  }
  if (failure_) std::rethrow_exception(failure_);
  return std::move(verdict_);
}

}  // namespace strata
