// Every text program of the shared corpus (odd line ends included) runs
// through the four jobs to the closing screen; a binary save (QuickBASIC's
// Fast Load form) is refused at the prompt.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "console/condition.h"
#include "intake/list_source.h"
#include "intake/source_check.h"
#include "run_fixture.h"
#include "support/corpus.h"

namespace strata::testing {
namespace {

/// The corpus programs, or a single empty entry that reports the corpus
/// missing (a suite without cases would not say why).
std::vector<std::string> ProgramsOrNone() {
  std::vector<std::string> programs = CorpusPrograms();
  if (programs.empty()) programs.emplace_back();
  return programs;
}

class CorpusRun : public SourceRunTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CorpusRun, EveryJobReachesTheClosingScreen) {
  STRATA_NEEDS_CORPUS();
  const std::string bytes = ReadHostFile(CorpusPath(GetParam()));
  WriteFile("PROG.BAS", bytes);
  const std::size_t fillers = bytes.size() + 8;
  if (!NotTextReason(bytes).empty()) {
    for (int mode = 1; mode <= 4; ++mode) {
      SCOPED_TRACE("job " + std::to_string(mode));
      UseMode(mode);
      rig.keys.Type("PROG\r\r");
      EXPECT_EQ(ListSource(program), RunEnd::kExit);
      EXPECT_EQ(rig.printer.bytes, "");
      EXPECT_EQ(Names().size(), 1u);  // the program only: no copy
    }
    return;
  }
  for (int mode = 1; mode <= 4; ++mode) {
    SCOPED_TRACE("job " + std::to_string(mode));
    rig.printer.bytes.clear();
    try {
      EXPECT_EQ(Run(mode, "PROG", fillers), RunEnd::kMenu);
    } catch (const Failure& failure) {
      ADD_FAILURE() << "fatal report: " << failure.what() << " " << program.where.stage << ", line "
                    << program.where.source_line;
      continue;
    } catch (const OutOfKeys&) {
      ADD_FAILURE() << "the run waited for a key that never came";
      continue;
    }
    EXPECT_EQ(RowText(screen(), 25, 27, 52), "PRESS ANY KEY TO CONTINUE!");
    EXPECT_EQ(!rig.printer.bytes.empty(), mode == 2);
    if (mode >= 3) {
      EXPECT_TRUE(rig.files.Load("PROG.NEW").has_value());
      EXPECT_EQ(Names().size(), 2u);  // the program and the copy: no temporary file
      rig.files.Remove("PROG.NEW");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRun, ::testing::ValuesIn(ProgramsOrNone()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           if (info.param.empty()) return std::string("CorpusMissing");
                           const std::filesystem::path path = info.param;
                           std::string name = path.parent_path().filename().string() + "_" +
                                              path.filename().string();
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace strata::testing
