// The check of a clean job's copy in whole runs of the menu's clean jobs,
// over a program long enough for the check to run on a thread of its own
// and to fall behind by all its feed holds: however the run ends (the check
// refusing the copy early or late, the disk filling up, the copy's writing
// failing, a line too long read from the source or by the check from the
// copy, the run given up with the
// check still waiting for bytes), it ends, the earlier NAME.NEW is left as
// it was and no temporary file stays.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/written_copy_check.h"
#include "console/condition.h"
#include "intake/list_source.h"
#include "listing/keyword_table.h"
#include "support/memory_devices.h"

namespace strata::testing {
namespace {

constexpr int kLines = 20000;

/// About 420 KB of source, whose copy (each statement on a line of its
/// own, indented in the loop) is longer still.
std::string LongSource(std::string_view last_line = "") {
  std::string text = "FOR I = 1 TO 2\r\n";
  for (int i = 1; i <= kLines; ++i) text += "X = " + std::to_string(i) + ": PRINT \"a:b\"\r\n";
  text += "NEXT I\r\n";
  text += last_line;
  return text;
}

struct Outcome {
  bool fatal = false;      // the run ended with the fatal report
  bool out_of_keys = false;
  std::string not_saved;   // why the copy was not saved, as the screen says
};

class LongCleanRun : public ::testing::Test {
 protected:
  LongCleanRun() { FillKeywordTable(rig.program.keywords); }

  /// One run of the clean job (3 with comment boxes, 4 without) over the
  /// source, with `keys` keys behind the name (one is taken a line).
  Outcome Run(int mode, const std::string& source, std::size_t keys = kLines + 100) {
    Program& program = rig.program;
    program.modes.RunMode = static_cast<int16_t>(mode);
    program.modes.PrinterFlag = 0;
    program.modes.CleanFlag = 1;
    program.modes.CommentFlag = mode == 3 ? 1 : 0;
    rig.files.Store("LONG.BAS", source);
    rig.files.Store("LONG.NEW", "OLD\r\n");
    rig.keys.Type("LONG\r");
    rig.keys.Type(std::string(keys, 'x'));
    Outcome outcome;
    try {
      ListSource(program);
    } catch (const Failure&) {
      // The fatal report closes every file before the program ends.
      outcome.fatal = true;
      rig.console.CloseAll();
    } catch (const OutOfKeys&) {
      // The run unwinds with its files open; the program closes them.
      outcome.out_of_keys = true;
      rig.console.CloseAll();
    }
    // The keys the run did not take would be typed at the next prompt.
    try {
      while (!rig.console.PollKey().empty()) {
      }
    } catch (const OutOfKeys&) {
    }
    outcome.not_saved = CleanCopyFailureShown(rig.console.screen());
    return outcome;
  }

  /// The earlier copy is as it was and nothing else was left.
  void ExpectNothingChanged() {
    EXPECT_TRUE(rig.files.Load("LONG.NEW") == "OLD\r\n");
    EXPECT_EQ(rig.files.Names(), (std::vector<std::string>{"LONG.BAS", "LONG.NEW"}));
  }

  Rig rig;
};

TEST_F(LongCleanRun, ACopyChangedEarlyOrLateIsRefusedWithItsLine) {
  struct Fault {
    const char* what;
    std::function<std::string(std::string_view, int)> change;  // a write and its number
    long line;
  };
  const std::vector<Fault> faults = {
      {"the first write",
       [](std::string_view bytes, int write) {
         std::string out(bytes);
         if (write == 1) out.replace(out.find("X = 1\r\n"), 5, "X = 0");
         return out;
       },
       2},
      {"a line lost at the end",
       [](std::string_view bytes, int) {
         std::string out(bytes);
         if (const std::size_t at = out.find("NEXT I"); at != std::string::npos) out.erase(at, 6);
         return out;
       },
       kLines + 2},
  };
  for (const Fault& fault : faults) {
    for (int mode : {3, 4}) {
      SCOPED_TRACE(std::string(fault.what) + ", job " + std::to_string(mode));
      int writes = 0;
      rig.program.console.files().ChangeWrittenBytes(
          [&](std::string_view bytes) { return fault.change(bytes, ++writes); });
      const Outcome outcome = Run(mode, LongSource());
      EXPECT_FALSE(outcome.fatal);
      EXPECT_EQ(outcome.not_saved, "Meaning would change at line " + std::to_string(fault.line));
      EXPECT_GT(writes, 4);  // more than the check's feed holds
      ExpectNothingChanged();
    }
  }
  // Unchanged, the same run saves its copy.
  rig.program.console.files().ChangeWrittenBytes(nullptr);
  EXPECT_EQ(Run(4, LongSource()).not_saved, "");
  EXPECT_TRUE(rig.files.Load("LONG.NEW").value_or("OLD\r\n") != "OLD\r\n");
}

TEST_F(LongCleanRun, AFailureOfTheCopyOrTheSourceMidWayEndsTheRunAndItsCheck) {
  struct Case {
    const char* what;
    std::optional<std::size_t> room;  // the disk's room for bytes
    int raise_at = 0;                 // the write that fails (0: none)
    std::string last_line;            // the source's last line
    bool long_line_written = false;   // a line too long for a text goes to the copy
  };
  const std::vector<Case> cases = {
      {"the disk full at once", 0, 0, ""},
      {"the disk full before the check has a thread", 1000, 0, ""},
      {"the disk full with the check behind", 200000, 0, ""},
      {"the disk full near the end", 600000, 0, ""},
      {"the first write fails", std::nullopt, 1, ""},
      {"a later write fails", std::nullopt, 4, ""},
      {"a line too long at the end of the source", std::nullopt, 0,
       std::string(40000, 'A') + "\r\n"},
      {"a line too long in the copy, for the check to read", std::nullopt, 0, "", true},
  };
  for (const Case& c : cases) {
    for (int mode : {3, 4}) {
      SCOPED_TRACE(std::string(c.what) + ", job " + std::to_string(mode));
      int writes = 0;
      rig.program.console.files().ChangeWrittenBytes([&](std::string_view bytes) {
        if (++writes == c.raise_at) Raise(Condition::kDiskFull);
        if (c.long_line_written && writes == 2) return std::string(40000, 'Y') + "\r\n" + std::string(bytes);
        return std::string(bytes);
      });
      rig.files.room.reset();
      const std::string source = LongSource(c.last_line);
      rig.files.Store("LONG.BAS", source);
      rig.files.room = c.room ? std::optional<std::size_t>(*c.room) : std::nullopt;
      const Outcome outcome = Run(mode, source);
      rig.files.room.reset();
      EXPECT_FALSE(outcome.out_of_keys);
      // A full disk is told on row 23; a line too long for a text ends the
      // program with its report, as reading the copy back after the run did.
      const bool too_long = c.long_line_written || !c.last_line.empty();
      EXPECT_EQ(outcome.fatal, too_long);
      EXPECT_EQ(outcome.not_saved, too_long ? "" : "Disk full");
      ExpectNothingChanged();
    }
  }
}

TEST_F(LongCleanRun, ARunUnwoundWithTheCheckWaitingForBytesEnds) {
  // Something no trap catches ends the run at its third write: the run
  // unwinds with the copy part written, the check's thread waiting for the
  // rest and its verdict never asked for.
  for (int mode : {3, 4}) {
    SCOPED_TRACE(mode);
    std::size_t written = 0;
    int writes = 0;
    rig.program.console.files().ChangeWrittenBytes([&](std::string_view bytes) {
      if (++writes == 3) throw OutOfKeys{};
      written += bytes.size();
      return std::string(bytes);
    });
    const Outcome outcome = Run(mode, LongSource());
    EXPECT_TRUE(outcome.out_of_keys);
    EXPECT_GT(written, WrittenCopyCheck::kStartAt);
    ExpectNothingChanged();
  }
}

}  // namespace
}  // namespace strata::testing
