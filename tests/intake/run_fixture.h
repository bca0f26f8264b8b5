#pragma once
// Whole runs of ListSource over the in-memory devices, with the source files
// in the working directory of the file system in memory.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "intake/list_source.h"
#include "listing/keyword_table.h"
#include "program.h"
#include "support/memory_devices.h"
#include "support/screen_picture.h"

namespace strata::testing {

/// Lines joined, each followed by CR LF.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

class SourceRunTest : public ::testing::Test {
 protected:
  SourceRunTest() { FillKeywordTable(program.keywords); }

  /// The mode flags of menu choice 1 to 4.
  void UseMode(int mode) {
    program.modes.RunMode = static_cast<int16_t>(mode);
    program.modes.PrinterFlag = mode == 2 ? 1 : 0;
    program.modes.CleanFlag = mode >= 3 ? 1 : 0;
    program.modes.CommentFlag = mode == 3 ? 1 : 0;
  }

  /// A file of the test (directories on the way are made).
  void WriteFile(const std::string& path, std::string_view bytes) { rig.files.Store(path, bytes); }

  std::string ReadFile(const std::string& path) const {
    std::optional<std::string> content = rig.files.Load(path);
    EXPECT_TRUE(content.has_value()) << "no file " << path;
    return content.value_or("");
  }

  /// The names in a directory of the test, sorted.
  std::vector<std::string> Names(const std::string& sub = "") const { return rig.files.Names(sub); }

  /// Keys typed ahead: the name and Enter, then `fillers` other keys, of
  /// which the reading loop takes one per source line and the closing wait
  /// one more.
  void TypeName(std::string_view typed, std::size_t fillers = 256) {
    rig.keys.Type(typed);
    rig.keys.Type("\r");
    rig.keys.Type(std::string(fillers, 'x'));
  }

  /// One run in the mode with the name typed at the prompt.
  RunEnd Run(int mode, std::string_view typed, std::size_t fillers = 256) {
    UseMode(mode);
    TypeName(typed, fillers);
    RunEnd end = ListSource(program);
    // The keys the run did not take would be typed at the next prompt.
    while (!rig.console.PollKey().empty()) {
    }
    return end;
  }

  const ScreenModel& screen() const { return rig.console.screen(); }

  /// The printer bytes cut at every CR LF; what waits in the printer's
  /// buffer (after a run ended with ESC) is sent first.
  std::vector<std::string> PrinterLines() {
    rig.console.FlushPrinter();
    const std::string& bytes = rig.printer.bytes;
    EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << "printer output ends inside a line";
    return CrLfLinesOf(bytes);
  }

  Rig rig;
  Program& program = rig.program;
  /// The working directory of the test's file system.
  const std::string dir_ = rig.files.working_directory();
};

}  // namespace strata::testing
