/*
 * Checks three string rules for source names against tables of input and expected result:
 * completing a typed name, cutting a path down to its file name, and deriving the path of the
 * cleaned copy.
 */
#include "intake/source_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace strata {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Another extension or a bare dot does not count as having one: TEST.TXT becomes TEST.TXT.BAS and
// TEST. becomes TEST..BAS.
TEST(SourceNames, DefaultExtensionIsAddedToEveryNameWithoutIt) {
  const Pairs cases = {
      {"TEST", "TEST.BAS"},
      {"TEST.BAS", "TEST.BAS"},
      {"TEST.TXT", "TEST.TXT.BAS"},
      {"A", "A.BAS"},
      {"AB", "AB.BAS"},
      {"BAS", "BAS.BAS"},
      {".BAS", ".BAS"},
      {"C:\\QB\\TEST", "C:\\QB\\TEST.BAS"},
      {"TEST.BA", "TEST.BA.BAS"},
      {"TEST.", "TEST..BAS"},
  };
  for (const auto& [typed, expected] : cases) {
    EXPECT_EQ(WithDefaultExtension(typed), expected) << typed;
  }
}

// Backslash, slash and colon all end the dropped part, even mixed, as in C:QB/TEST.BAS.
TEST(SourceNames, BareNameDropsDriveAndDirectories) {
  const Pairs cases = {
      {"C:\\QB\\TEST.BAS", "TEST.BAS"},  {"A:TEST.BAS", "TEST.BAS"},
      {"TEST.BAS", "TEST.BAS"},          {"\\TEST.BAS", "TEST.BAS"},
      {"QB\\SUB\\TEST.BAS", "TEST.BAS"}, {"/HOME/ME/QB/TEST.BAS", "TEST.BAS"},
      {"C:QB/TEST.BAS", "TEST.BAS"},     {"..\\TEST.BAS", "TEST.BAS"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(BareFileName(name), expected) << name;
  }
}

// Case carries over letter by letter, so .bAs gives .nEw; an appended extension follows the name's
// case, as X.BI.NEW and x.bi.new show.
TEST(SourceNames, CleanCopyKeepsTheLetterCaseOfTheExtensionItReplaces) {
  const Pairs cases = {
      {"test.bas", "test.new"},       {"TEST.BAS", "TEST.NEW"},         {"Test.Bas", "Test.New"},
      {"qb/prog.bAs", "qb/prog.nEw"}, {"/tmp/x/A.BAS", "/tmp/x/A.NEW"},
      // Any other name is kept whole, so the copy never takes its place.
      {"count.new", "count.new.new"}, {"X.BI", "X.BI.NEW"},             {"qb/x.bi", "qb/x.bi.new"},
      {"bas", "bas.new"},             {"NOTE", "NOTE.NEW"},
  };
  for (const auto& [source, expected] : cases) {
    EXPECT_EQ(CleanCopyPath(source), expected) << source;
  }
}

}  // namespace
}  // namespace strata
