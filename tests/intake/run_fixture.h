#pragma once
// Whole runs of ListSource over the in-memory devices, with the source files
// in a temporary directory that is the working directory while a test runs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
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
  SourceRunTest() {
    FillKeywordTable(program.keywords);
    std::string pattern = (std::filesystem::temp_directory_path() / "strata-run-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~SourceRunTest() override {
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }

  /// The mode flags of menu choice 1 to 4.
  void UseMode(int mode) {
    program.modes.RunMode = static_cast<int16_t>(mode);
    program.modes.PrinterFlag = mode == 2 ? 1 : 0;
    program.modes.CleanFlag = mode >= 3 ? 1 : 0;
    program.modes.CommentFlag = mode == 3 ? 1 : 0;
  }

  static void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  /// The names in a directory of the test, sorted.
  std::vector<std::string> Names(const std::filesystem::path& sub = ".") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / sub)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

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

  /// The printer bytes cut at every CR LF.
  std::vector<std::string> PrinterLines() const {
    const std::string& bytes = rig.printer.bytes;
    EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << "printer output ends inside a line";
    return CrLfLinesOf(bytes);
  }

  std::filesystem::path dir_;
  std::filesystem::path old_dir_;
  Rig rig;
  Program& program = rig.program;
};

}  // namespace strata::testing
