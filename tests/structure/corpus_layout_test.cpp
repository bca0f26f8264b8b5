// Every program of the corpus laid out in both clean modes: the lead line
// keeps whole units, and the copy with comment boxes is the copy without
// them plus nothing but well-formed boxes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intake/split_statements.h"
#include "program.h"
#include "support/corpus.h"
#include "support/layout_harness.h"
#include "support/screen_picture.h"

namespace strata::testing {
namespace {

using Lines = std::vector<std::string>;

// Lays the program out line by line as the reading loop does, checking the
// lead line after each source line; returns the cleaned copy.
Lines CleanCopy(const std::string& file, LayoutMode mode) {
  LayoutHarness run(mode);
  Program& program = run.program;
  run.rig.files.Store("CORPUS.BAS", ReadHostFile(CorpusPath(file)));
  program.console.OpenRead(1, "CORPUS.BAS");
  int line_number = 0;
  while (!program.console.AtEnd(1)) {
    std::string line = program.console.ReadLine(1);
    ++line_number;
    run.listing().intake.CommentLineFlag = 0;
    SplitStatements(run.rig.run().layout, run.listing().intake, line);
    const std::string& lead = run.listing().structure.LeadLine;
    EXPECT_EQ(lead.size() % 5, 0u) << file << " line " << line_number;
    EXPECT_EQ(run.listing().structure.OldLeadLine, lead) << file << " line " << line_number;
  }
  program.console.CloseFile(1);
  return run.Lines();
}

// A comment line that ends at column 78; with a corner, the corner follows
// the apostrophe (a wide title may cover the side of a middle line).
bool IsBoxLine(const std::string& utf8, const char* corner) {
  const std::string line = Utf8ToCp437(utf8);
  const std::size_t first = line.find_first_not_of(' ');
  if (line.size() != 78 || first == std::string::npos || line[first] != '\'') return false;
  return corner == nullptr || (first + 1 < line.size() && line[first + 1] == *corner);
}

TEST(CorpusLayoutTest, CommentBoxesAreTheOnlyDifferenceBetweenTheCleanCopies) {
  STRATA_NEEDS_CORPUS();
  const std::vector<std::string> files = CorpusTextFiles();
  ASSERT_FALSE(files.empty());
  int all_boxes = 0;
  for (const std::string& file : files) {
    const Lines plain = CleanCopy(file, LayoutMode::kCleanWithoutComments);
    const Lines boxed = CleanCopy(file, LayoutMode::kCleanWithComments);
    std::size_t p = 0;
    std::size_t b = 0;
    int boxes = 0;
    while (p < plain.size() && b < boxed.size()) {
      if (plain[p] == boxed[b]) {
        ++p;
        ++b;
        continue;
      }
      ASSERT_LE(b + 3, boxed.size()) << file << ": copies part at line " << b + 1;
      ASSERT_TRUE(IsBoxLine(boxed[b], "\xC9") && IsBoxLine(boxed[b + 1], nullptr) &&
                  IsBoxLine(boxed[b + 2], "\xC8"))
          << file << ": not a box at line " << b + 1 << ":\n"
          << boxed[b] << "\nwhere the copy without boxes has\n"
          << plain[p];
      b += 3;
      ++boxes;
    }
    EXPECT_EQ(p, plain.size()) << file;
    // Boxes may also stand after the last common line.
    EXPECT_EQ((boxed.size() - b) % 3, 0u) << file;
    EXPECT_GE(boxed.size(), plain.size()) << file;
    all_boxes += boxes;
  }
  EXPECT_GT(all_boxes, 100);
}

}  // namespace
}  // namespace strata::testing
