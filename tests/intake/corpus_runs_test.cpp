// Every program of the shared corpus (binary saves and odd line ends
// included) runs through the four jobs to the closing screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "intake/list_source.h"
#include "run_fixture.h"
#include "console/condition.h"

namespace strata::testing {
namespace {

std::vector<std::filesystem::path> CorpusPrograms() {
  std::vector<std::filesystem::path> programs;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(STRATA_CORPUS_DIR)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name == "MANIFEST.tsv" || name == "README.md") continue;
    programs.push_back(entry.path());
  }
  std::sort(programs.begin(), programs.end());
  return programs;
}

class CorpusRun : public SourceRunTest,
                  public ::testing::WithParamInterface<std::filesystem::path> {};

TEST_P(CorpusRun, EveryJobReachesTheClosingScreen) {
  // The program is reached through a link, so that the cleaned copy is
  // written here and not beside the corpus file.
  std::filesystem::create_symlink(GetParam(), dir_ / "PROG.BAS");
  const std::size_t fillers = std::filesystem::file_size(GetParam()) + 8;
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
      EXPECT_TRUE(std::filesystem::exists(dir_ / "PROG.NEW"));
      EXPECT_EQ(Names().size(), 2u);  // the link and the copy: no temporary file
      std::filesystem::remove(dir_ / "PROG.NEW");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRun, ::testing::ValuesIn(CorpusPrograms()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& info) {
                           std::string name = info.param.parent_path().filename().string() + "_" +
                                              info.param.filename().string();
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace strata::testing
