/*
 * Checks the name index printed behind a listing: which page an entry records, how entries are
 * sorted, and how the lines are laid out and paged. A test adds entries to the run, sets the page
 * and line counters as the reading loop would leave them, calls ListIndex and compares the printer
 * lines. Print has to come before the first Add, since it starts a fresh run and the entries
 * belong to the run. Add moves the page counter, so BeforeIndex has to follow the last Add.
 */
#include "listing/name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing_fixture.h"

namespace strata::testing {
namespace {

// The heading has 21 characters; with 27 blanks before it, it stands in the middle of the 76
// columns of kRule.
const std::string kHeadingLine = std::string(27, ' ') + "----< I N D E X >----";
// Fixes the columns that Entry uses: the type starts after 44 characters, the page number after
// 59. The whole line is 70 characters long.
const std::string kTitleLine =
    "NAME" + std::string(40, ' ') + "TYPE" + std::string(11, ' ') + "PAGE NUMBER";
const std::string kRule = Times(76, Cp("═"));

// Entry("Start", "LABEL", 1) gives the name and 39 blanks, the type and 10 blanks, then " 1". The
// subtractions are unsigned, so a name over 44 bytes would wrap to a huge count and make the
// string constructor throw.
std::string Entry(const std::string& name, const std::string& type, int page) {
  // Only for names and types that stay inside their columns.
  std::string line = name + std::string(44 - name.size(), ' ') + type;
  line += std::string(59 - line.size(), ' ') + " " + std::to_string(page);
  return line;
}

class NameIndexTest : public ListingTest {
 protected:
  // The page number given is that of the next page to start, one above the page the entry will
  // show: 3 records page 2.
  void Add(const std::string& type, const std::string& name, int16_t page_number) {
    rig.run().emitting.PageNumber = page_number;
    const NameType kind = type == "LABEL"        ? NameType::kLabel
                          : type == "SUBROUTINE" ? NameType::kSubroutine
                                                 : NameType::kFunction;
    // Any type other than the first two falls through to kFunction, so a misspelt one is caught
    // here. The assertion leaves only this helper; the test itself goes on.
    ASSERT_EQ(TypeText(kind), type);
    AddIndexEntry(rig.run().names, rig.run().emitter, kind, name);
  }
  /// The state that the reading loop leaves for the index.
  void BeforeIndex(int16_t page_number) {
    rig.run().emitting.PageNumber = page_number;
    rig.run().emitting.LineNumber = 1;
  }
  /// The printer lines after the first page header.
  std::vector<std::string> IndexLines() {
    std::vector<std::string> lines = PrinterLines();
    EXPECT_GE(lines.size(), 3u);
    // The expectation above does not stop the test, so the size is checked again before three
    // lines are erased.
    if (lines.size() >= 3) lines.erase(lines.begin(), lines.begin() + 3);
    return lines;
  }
};

TEST_F(NameIndexTest, EntryRecordsThePageBeingFilled) {
  Add("LABEL", "Start", 3);
  ASSERT_EQ(rig.run().names.IndexCount(), 1);
  EXPECT_EQ(rig.run().names.Entries()[0].IndexType, "LABEL");
  EXPECT_EQ(rig.run().names.Entries()[0].IndexName, "Start");
  EXPECT_EQ(rig.run().names.Entries()[0].IndexPage, 2);
}

TEST_F(NameIndexTest, NoEntriesStillGivesHeadingTitlesAndRule) {
  Print();
  ListIndex(rig.run().names, rig.run().emitter);
  const std::vector<std::string> lines = PrinterLines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_NE(lines[1].find("TEST.BAS 12-20-1993 PAGE# 1"), std::string::npos);
  EXPECT_EQ(lines[3], kHeadingLine);
  EXPECT_EQ(lines[4], kTitleLine);
  EXPECT_EQ(lines[5], kRule);
  // Raw lines: nothing emphasised, shown in the listing colour.
  EXPECT_EQ(RowText(screen(), 5, 1, 4), "NAME");
  EXPECT_EQ(AttributeRuns(screen(), 5, 1, 70), "1B*70");
}

TEST_F(NameIndexTest, SortsByByteValueAndKeepsEqualNamesInOrder) {
  Print();
  Add("SUBROUTINE", "beta", 2);
  Add("LABEL", "Beta", 2);
  Add("FUNCTION", "alpha", 3);
  Add("LABEL", "BETA", 4);
  Add("SUBROUTINE", "Beta", 5);
  Add("LABEL", "Bet", 5);
  BeforeIndex(5);
  ListIndex(rig.run().names, rig.run().emitter);
  const std::vector<std::string> lines = IndexLines();
  ASSERT_EQ(lines.size(), 9u);
  // Capitals have lower byte values than small letters, so "BETA" comes before "Bet", and "Bet"
  // before "Beta" as its prefix. The two "Beta" entries keep the order in which they were added.
  EXPECT_EQ(lines[3], Entry("BETA", "LABEL", 3));
  EXPECT_EQ(lines[4], Entry("Bet", "LABEL", 4));
  EXPECT_EQ(lines[5], Entry("Beta", "LABEL", 1));
  EXPECT_EQ(lines[6], Entry("Beta", "SUBROUTINE", 4));
  EXPECT_EQ(lines[7], Entry("alpha", "FUNCTION", 2));
  EXPECT_EQ(lines[8], Entry("beta", "SUBROUTINE", 1));
}

TEST_F(NameIndexTest, BytesAboveAsciiSortLastAndEmptyNamesFirstInTheirOrder) {
  Print();
  // An empty name is what "SUB" alone records; code page 437 letters are
  // bytes above 127 and sort after every ASCII letter.
  Add("SUBROUTINE", "", 2);
  Add("LABEL", "\x82t\x82:", 3);
  Add("FUNCTION", "", 4);
  Add("LABEL", "zz:", 5);
  Add("SUBROUTINE", "", 6);
  BeforeIndex(6);
  ListIndex(rig.run().names, rig.run().emitter);
  const std::vector<std::string> lines = IndexLines();
  ASSERT_EQ(lines.size(), 8u);
  // The types run SUBROUTINE, FUNCTION, SUBROUTINE, which shows that equal names are not ordered
  // by type. The name starting with byte 0x82 comes last only if bytes compare as unsigned.
  EXPECT_EQ(lines[3], Entry("", "SUBROUTINE", 1));
  EXPECT_EQ(lines[4], Entry("", "FUNCTION", 3));
  EXPECT_EQ(lines[5], Entry("", "SUBROUTINE", 5));
  EXPECT_EQ(lines[6], Entry("zz:", "LABEL", 4));
  EXPECT_EQ(lines[7], Entry("\x82t\x82:", "LABEL", 2));
}

TEST_F(NameIndexTest, TheCleanJobsKeepNoEntries) {
  program.modes.CleanFlag = 1;
  Add("LABEL", "Start:", 2);
  EXPECT_TRUE(rig.run().names.empty());
  // The flag changes within the same run, so it has to be read when an entry is added and not when
  // the run starts.
  program.modes.CleanFlag = 0;
  Add("LABEL", "Start:", 2);
  EXPECT_EQ(rig.run().names.IndexCount(), 1);
}

TEST_F(NameIndexTest, LongNamesAreOverwrittenAndCut) {
  Print();
  std::string name50;
  std::string name80;
  for (int i = 0; i < 50; ++i) name50 += static_cast<char>('a' + i % 26);
  for (int i = 0; i < 80; ++i) name80 += static_cast<char>('A' + i % 26);
  Add("SUBROUTINE", name50, 4);
  Add("FUNCTION", name80, 8);
  BeforeIndex(8);
  ListIndex(rig.run().names, rig.run().emitter);
  const std::vector<std::string> lines = IndexLines();
  ASSERT_EQ(lines.size(), 5u);
  // The type and page are written over the name: bytes 0 to 43 stay, FUNCTION covers 44 to 51,
  // seven name bytes follow, " 7" covers 59 and 60, and 15 more bytes fill the line to 76, where
  // the name is cut.
  EXPECT_EQ(lines[3], name80.substr(0, 44) + "FUNCTION" + name80.substr(52, 7) + " 7" +
                          name80.substr(61, 15));
  EXPECT_EQ(lines[4], name50.substr(0, 44) + "SUBROUTINE" + std::string(6, ' ') + "3");
}

TEST_F(NameIndexTest, HeadingRepeatsOnEveryIndexPage) {
  Print();
  for (int i = 1; i <= 55; ++i) {
    // The zero keeps byte order and number order the same; "N2" would sort after "N10".
    Add("LABEL", std::string(i < 10 ? "N0" : "N") + std::to_string(i), 2);
  }
  BeforeIndex(2);
  ListIndex(rig.run().names, rig.run().emitter);
  const std::vector<std::string> lines = PrinterLines();
  // The first page has 3 header lines, 3 heading lines, 54 entries and 6 fill lines, 66 together.
  // The second adds 3, 3 and the one entry left, which makes 73.
  ASSERT_EQ(lines.size(), 73u);
  EXPECT_NE(lines[1].find("PAGE# 2"), std::string::npos);
  EXPECT_EQ(lines[3], kHeadingLine);
  EXPECT_EQ(lines[6], Entry("N01", "LABEL", 1));
  EXPECT_EQ(lines[59], Entry("N54", "LABEL", 1));
  for (int i = 60; i < 66; ++i) EXPECT_EQ(lines[i], "") << "fill line " << i + 1;
  EXPECT_EQ(lines[66], Cp("╔") + Times(76, Cp("═")) + Cp("╗"));
  EXPECT_NE(lines[67].find("TEST.BAS 12-20-1993 PAGE# 3"), std::string::npos);
  EXPECT_EQ(lines[69], kHeadingLine);
  EXPECT_EQ(lines[70], kTitleLine);
  EXPECT_EQ(lines[71], kRule);
  EXPECT_EQ(lines[72], Entry("N55", "LABEL", 1));
  EXPECT_EQ(rig.run().emitting.PageNumber, 4);
}

TEST_F(NameIndexTest, IndexPagesContinueTheListingsNumbers) {
  Print();
  Add("LABEL", "Start", 2);
  Add("SUBROUTINE", "Draw", 5);
  BeforeIndex(5);  // a listing of 4 pages
  ListIndex(rig.run().names, rig.run().emitter);
  const std::vector<std::string> lines = PrinterLines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_NE(lines[1].find("TEST.BAS 12-20-1993 PAGE# 5"), std::string::npos);
  EXPECT_EQ(lines[6], Entry("Draw", "SUBROUTINE", 4));
  EXPECT_EQ(lines[7], Entry("Start", "LABEL", 1));
  EXPECT_EQ(rig.run().emitting.PageNumber, 6);
}

TEST_F(NameIndexTest, LinesBehindAnOpenBlockAreCutAndTheirLaterPiecesScanned) {
  Print();
  // The name has 76 bytes, so it reaches to the end of the line, and its last words are keywords.
  const std::string name = std::string(66, 'n') + "+print+end";
  Add("LABEL", name, 2);
  BeforeIndex(2);
  rig.run().structure.LeadLine = Cp("╔═══>");
  rig.run().structure.OldLeadLine = Cp("║    ");
  ListIndex(rig.run().names, rig.run().emitter);
  const std::vector<std::string> lines = IndexLines();
  ASSERT_EQ(lines.size(), 8u);
  // The cut piece is 74 wide: 5 of lead line, 67 of text and the "//". Only the first line carries
  // LeadLine; the ones after it carry OldLeadLine.
  EXPECT_EQ(lines[0], Cp("╔═══>") + std::string(27, ' ') + "----< I N D E X >----" +
                          std::string(19, ' ') + "//");
  EXPECT_EQ(lines[1], Cp("║    ") + kIndent + "//" + std::string(9, ' '));
  // The cut falls behind the blank before the page number, so the "1" opens the next piece. That
  // piece no longer counts as raw, and its keywords are emphasised.
  EXPECT_EQ(lines[6], Cp("║    ") + std::string(44, 'n') + "LABEL" + std::string(10, 'n') + " //");
  EXPECT_EQ(lines[7],
            Cp("║    ") + kIndent + "//1nnnnn+" + kOn + "PRINT" + kOff + "+" + kOn + "END" + kOff);
}

TEST_F(NameIndexTest, VeryDeepLeadLineStillListsTheIndex) {
  for (int units : {14, 15}) {
    SCOPED_TRACE(units);
    // The printer's bytes outlive a run, so the output of the first round has to be cleared.
    rig.printer.bytes.clear();
    Print();
    Add("LABEL", "main", 1);
    BeforeIndex(3);
    // Gives lead lines of 70 and 75 columns. With 70, two characters and "//" still fit into 74,
    // so "main" is split into "ma" and "in"; with 75 there is no room left.
    const std::string lead = Times(units, Cp("║    "));
    rig.run().structure.LeadLine = lead;
    rig.run().structure.OldLeadLine = lead;
    ListIndex(rig.run().names, rig.run().emitter);
    const std::vector<std::string> lines = PrinterLines();
    if (units == 15) {
      // Nothing can be cut: each line goes out whole.
      ASSERT_EQ(lines.size(), 7u);
      EXPECT_EQ(lines[3], lead + kHeadingLine);
      EXPECT_EQ(lines[6], lead + Entry("main", "LABEL", 0));
    } else {
      // Each line is cut once where the lead line leaves room; the rest
      // has no room for its indent and goes out whole.
      ASSERT_EQ(lines.size(), 11u);
      EXPECT_TRUE(lines.back().starts_with(lead + kIndent + "//")) << lines.back();
      EXPECT_NE(lines.back().find("in" + std::string(40, ' ') + "LABEL" + std::string(11, ' ') + "0"),
                std::string::npos)
          << lines.back();
    }
  }
}

}  // namespace
}  // namespace strata::testing
