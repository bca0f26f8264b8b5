#pragma once
// A program over the in-memory devices, set up as a listing run leaves it
// before its first line: keyword table filled, listing colours, file
// TEST.BAS, date 12-20-1993. Printer output is read back as lines.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "listing/emit_line.h"
#include "listing/keyword_table.h"
#include "program.h"
#include "support/memory_devices.h"
#include "support/screen_picture.h"

namespace strata::testing {

inline const std::string kOn = "\033E";
inline const std::string kOff = "\033F";
inline const std::string kIndent(10, ' ');

class ListingTest : public ::testing::Test {
 protected:
  ListingTest() {
    FillKeywordTable(program.keywords);
    // No automatic printer line break: tests read back the lines as sent.
    rig.console.SetPrinterWidth(255);
    rig.console.SetColor(kListingColor);
    NewRun();
  }

  /// A fresh run over TEST.BAS in the modes as they stand now.
  void NewRun() {
    RunRequest request;
    request.source_name = "TEST.BAS";
    rig.NewRun(request);
  }

  void Print() {
    program.modes.PrinterFlag = 1;
    NewRun();
  }

  /// Emits one line and returns what EmitLine left in the caller's text.
  std::string Emit(std::string text) {
    EmitLine(rig.run().emitter, text);
    return text;
  }

  /// The printer bytes sent so far and those still in the printer's
  /// buffer, cut at every CR LF (the last line end closes the last line).
  std::vector<std::string> PrinterLines() {
    rig.console.FlushPrinter();
    const std::string& bytes = rig.printer.bytes;
    EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << "printer output ends inside a line";
    return CrLfLinesOf(bytes);
  }

  const ScreenModel& screen() const { return rig.console.screen(); }

  Rig rig;
  Program& program = rig.program;
};

}  // namespace strata::testing
