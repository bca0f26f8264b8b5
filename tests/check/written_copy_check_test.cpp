#include "check/written_copy_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/copy_feed.h"
#include "console/condition.h"
#include "host/private_spool.h"

namespace strata {
namespace {

/// A source in hand, read a piece at a time; it fails with the condition
/// given once `fail_at` bytes are read.
class TextInput final : public InputFile {
 public:
  explicit TextInput(std::string text, std::optional<std::size_t> fail_at = std::nullopt)
      : text_(std::move(text)), fail_at_(fail_at) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (fail_at_ && next_ >= *fail_at_) Raise(Condition::kDeviceIoError);
    std::size_t n = std::min(size, text_.size() - next_);
    if (fail_at_) n = std::min(n, *fail_at_ - next_);
    std::copy_n(text_.data() + next_, n, buffer);
    next_ += n;
    return n;
  }

 private:
  std::string text_;
  std::optional<std::size_t> fail_at_;
  std::size_t next_ = 0;
};

/// The source kept aside as standard input is.
std::unique_ptr<InputFile> Spooled(const std::string& text) {
  auto spool = std::make_shared<PrivateSpool>();
  spool->Append(text);
  return std::make_unique<SpoolInputFile>(spool);
}

/// The verdict on the copy written in pieces of `piece` bytes (all at once
/// for 0).
SameProgramVerdict CheckWritten(std::unique_ptr<InputFile> source, const std::string& copy,
                                std::size_t piece) {
  WrittenCopyCheck check(std::move(source));
  const std::size_t step = piece == 0 ? std::max<std::size_t>(copy.size(), 1) : piece;
  for (std::size_t at = 0; at < copy.size(); at += step) {
    check.Take(std::string_view(copy).substr(at, step));
  }
  return check.Verdict();
}

/// Many numbered lines, more than the feed holds, as a source and as its
/// cleaned copy (the colon-joined statements on lines of their own).
std::string LongSource(const std::string& line_end) {
  std::string text;
  for (int i = 1; i <= 30000; ++i) {
    text += "PRINT " + std::to_string(i) + ": X = X + 1" + line_end;
  }
  return text;
}
std::string LongCopy() {
  std::string text;
  for (int i = 1; i <= 30000; ++i) {
    text += "     PRINT " + std::to_string(i) + "\r\n     X = X + 1\r\n";
  }
  return text;
}
/// The copy with the statement of source line `line` changed.
std::string ChangedAt(std::string copy, int line) {
  const std::string print = "PRINT " + std::to_string(line) + "\r\n";
  copy.replace(copy.find(" " + print) + 1, print.size(), "PRINT -" + std::to_string(line) + "\r\n");
  return copy;
}

struct FeedCase {
  const char* name;
  std::string source;
  std::string copy;
  bool same;
  long line;  // the first source line told (not the same only)
};

// The check of a copy as it is written says what the check of the whole
// copy says, with its line and detail, however the copy is cut into writes
// and whether the source is a file or standard input kept aside.
TEST(WrittenCopyCheck, SaysWhatTheCheckOfTheWholeCopySays) {
  const std::string long_source = LongSource("\r\n");
  const std::string long_copy = LongCopy();
  const std::vector<FeedCase> cases = {
      {"same", "IF A THEN B ELSE C\r\nX = 1: Y = 2\r\n",
       "IF A THEN\r\n     B\r\nELSE\r\n     C\r\nEND IF\r\nX = 1\r\nY = 2\r\n", true, 0},
      {"early", "X = 1\r\nY = 2\r\n", "X = 2\r\nY = 2\r\n", false, 1},
      {"at the very end", "X = 1\r\nY = 2\r\n", "X = 1\r\nY = 3\r\n", false, 2},
      {"copy shorter", "X = 1\r\nY = 2\r\n", "X = 1\r\n", false, 2},
      {"copy longer", "X = 1\r\n", "X = 1\r\nBEEP\r\n", false, 1},
      {"empty source, empty copy", "", "", true, 0},
      {"empty source, a copy", "", "BEEP\r\n", false, 1},
      {"a source, an empty copy", "BEEP\r\n", "", false, 1},
      {"CR LF source, LF copy", "X = 1: Y = 2\r\n", "X = 1\nY = 2\n", true, 0},
      {"a blank line kept", "X = 1: Y = 2\r\n", "X = 1\r\n\r\nY = 2\r\n", true, 0},
      {"a string's letter case", "PRINT \"a\"\n", "PRINT \"A\"\n", false, 1},
      {"Ctrl-Z ends the source", "X = 1\r\n\x1a" "BEEP\r\n", "X = 1\r\n", true, 0},
      {"Ctrl-Z ends the copy", "X = 1\r\nY = 2\r\n", "X = 1\r\n\x1aY = 2\r\n", false, 2},
      {"long, same", long_source, long_copy, true, 0},
      {"long, LF source", LongSource("\n"), long_copy, true, 0},
      {"long, early", long_source, ChangedAt(long_copy, 3), false, 3},
      {"long, late", long_source, ChangedAt(long_copy, 29000), false, 29000},
      {"long, at the very end", long_source, ChangedAt(long_copy, 30000), false, 30000},
      {"long, copy cut short", long_source,
       long_copy.substr(0, long_copy.find("     PRINT 12000\r\n")), false, 12000},
      {"long, copy longer", long_source, long_copy + "BEEP\r\n", false, 30000},
  };
  for (const FeedCase& c : cases) {
    const SameProgramVerdict whole = CompareProgramTexts(c.source, c.copy);
    EXPECT_EQ(whole.same, c.same) << c.name << ": " << whole.detail;
    if (!c.same) {
      EXPECT_EQ(whole.source_line, c.line) << c.name << ": " << whole.detail;
    }
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{4093}, std::size_t{70000}}) {
      if (piece == 1 && c.copy.size() > 100000) continue;
      for (bool spooled : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + " in writes of " + std::to_string(piece) +
                     (spooled ? ", standard input" : ", a file"));
        const SameProgramVerdict written = CheckWritten(
            spooled ? Spooled(c.source) : std::make_unique<TextInput>(c.source), c.copy, piece);
        EXPECT_EQ(written.same, whole.same);
        EXPECT_EQ(written.source_line, whole.source_line);
        EXPECT_EQ(written.detail, whole.detail);
      }
    }
  }
}

TEST(WrittenCopyCheck, AFailureOfTheSourceIsRaisedWithTheVerdict) {
  const std::string source = LongSource("\r\n");
  WrittenCopyCheck check(std::make_unique<TextInput>(source, 200000));
  // The copy is taken whole, though the check stopped at the failure.
  check.Take(LongCopy());
  try {
    check.Verdict();
    ADD_FAILURE() << "no failure raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.condition(), Condition::kDeviceIoError);
  }
  // A line too long for a text is raised as a run would raise it.
  WrittenCopyCheck too_long(std::make_unique<TextInput>("X\r\n"));
  too_long.Take("X\r\n" + std::string(40000, 'Y') + "\r\n");
  try {
    too_long.Verdict();
    ADD_FAILURE() << "no failure raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.condition(), Condition::kIllegalFunctionCall);
  }
}

TEST(WrittenCopyCheck, ACopyGivenUpMidWayStopsTheCheck) {
  // The writer fails after part of a long copy (a full disk) and the check
  // is dropped without a verdict: it must end, not wait for the rest.
  const std::string source = LongSource("\r\n");
  const std::string copy = LongCopy();
  for (std::size_t given : {std::size_t{0}, std::size_t{100}, std::size_t{300000}}) {
    SCOPED_TRACE(given);
    WrittenCopyCheck check(std::make_unique<TextInput>(source));
    check.Take(std::string_view(copy).substr(0, given));
  }
}

TEST(WrittenCopyCheck, ADifferenceFoundEarlyNeverHoldsTheWriterUp) {
  // Far more than the feed holds comes after the first difference: it is
  // dropped as it comes.
  const std::string source = "X = 1\r\n";
  WrittenCopyCheck check(std::make_unique<TextInput>(source));
  check.Take("X = 2\r\n");
  const std::string more(1 << 20, '\n');
  for (int i = 0; i < 64; ++i) check.Take(more);
  const SameProgramVerdict verdict = check.Verdict();
  EXPECT_FALSE(verdict.same);
  EXPECT_EQ(verdict.source_line, 1);
}

TEST(CopyFeed, HandsTheBytesOnInOrderAcrossTheRingsEnd) {
  CopyFeed feed(10);
  std::string out(16, '\0');
  feed.Put("abcdefg");
  EXPECT_EQ(feed.Get(out.data(), 5), 5u);
  EXPECT_EQ(out.substr(0, 5), "abcde");
  feed.Put("hijklmno");  // wraps round the end of the ring
  EXPECT_EQ(feed.Get(out.data(), 16), 10u);
  EXPECT_EQ(out.substr(0, 10), "fghijklmno");
  feed.End();
  EXPECT_EQ(feed.Get(out.data(), 16), 0u);
  // Once stopped, the writer is never held up and the reader gets nothing.
  CopyFeed stopped(4);
  stopped.Put("abcd");
  stopped.Stop();
  stopped.Put("efghijkl");
  EXPECT_EQ(stopped.Get(out.data(), 16), 0u);
}

}  // namespace
}  // namespace strata
