// Every text program of the shared corpus cleaned in both clean jobs, and
// the cleaned copy cleaned once more in the same job: the copy must be the
// same program as its source, the second copy must be the first one byte
// for byte, and no line of a copy may end in blanks unless they stand
// inside a string left open at the end of the line.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check/same_program.h"
#include "run_fixture.h"
#include "support/case_names.h"
#include "support/corpus.h"

namespace strata::testing {
namespace {

/// The text programs of the corpus (the two saved in QuickBASIC's own
/// tokenised form are no text and left out), or a single empty entry that
/// reports the corpus missing.
std::vector<std::string> TextProgramsOrNone() {
  std::vector<std::string> programs;
  for (const std::string& file : CorpusTextFiles()) {
    const std::string bytes = ReadHostFile(CorpusPath(file));
    if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0xFC) continue;
    programs.push_back(file);
  }
  if (programs.empty()) programs.emplace_back();
  return programs;
}

// True when the line ends inside a double-quoted string: the blanks at its
// end belong to the string. A remark (from an apostrophe outside a string)
// holds no string; an apostrophe among the items of DATA is no remark.
bool EndsInOpenString(const std::string& line) {
  bool in_string = false;
  bool data = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') in_string = !in_string;
    if (in_string) continue;
    if (c == ':') data = false;
    if (c == '\'' && !data) return false;
    if (line.compare(i, 4, "DATA") == 0) data = true;
  }
  return in_string;
}

// The lines of a source, whatever ends them (CR LF, LF or CR).
std::vector<std::string> LinesOf(const std::string& source) {
  std::vector<std::string> lines(1);
  for (char c : source) {
    if (c == '\r' || c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

class CleanStability : public SourceRunTest,
                       public ::testing::WithParamInterface<std::string> {
 protected:
  // Cleans NAME.BAS in the job and returns the bytes of NAME.NEW. The
  // reading loop takes one key per line (a line may end in CR, LF or
  // both), the closing wait one more.
  std::string Clean(int mode, const std::string& name, const std::string& source) {
    const auto lines = static_cast<std::size_t>(
        std::count_if(source.begin(), source.end(), [](char c) { return c == '\n' || c == '\r'; }));
    EXPECT_EQ(Run(mode, name, lines + 8), RunEnd::kMenu);
    return ReadFile(name + ".NEW");
  }
};

TEST_P(CleanStability, CleaningTheCopyAgainChangesNothing) {
  STRATA_NEEDS_CORPUS();
  const std::string source = ReadHostFile(CorpusPath(GetParam()));
  WriteFile("PROG.BAS", source);
  for (int mode : {4, 3}) {
    SCOPED_TRACE("job " + std::to_string(mode));
    const std::string copy = Clean(mode, "PROG", source);
    ASSERT_FALSE(copy.empty());
    const SameProgramVerdict verdict = CompareProgramTexts(source, copy);
    EXPECT_TRUE(verdict.same) << "the copy changes source line " << verdict.source_line << ": "
                              << verdict.detail;

    const std::vector<std::string> lines = CrLfLinesOf(copy);
    // QuickBASIC's editor loads lines of up to 255 characters: the
    // indentation never pushes a line past them.
    if (std::ranges::all_of(LinesOf(source), [](const std::string& line) { return line.size() <= 255; })) {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 255u) << "line " << i + 1 << " of the copy";
      }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line.empty() || line.back() != ' ') continue;
      EXPECT_TRUE(EndsInOpenString(line)) << "line " << i + 1 << " ends in blanks: [" << line << "]";
    }

    WriteFile("AGAIN.BAS", copy);
    const std::string again = Clean(mode, "AGAIN", copy);
    if (again == copy) continue;
    const std::vector<std::string> again_lines = CrLfLinesOf(again);
    std::size_t at = 0;
    while (at < lines.size() && at < again_lines.size() && lines[at] == again_lines[at]) ++at;
    ADD_FAILURE() << "the copy of the copy differs from line " << at + 1 << ":\n  copy:  ["
                  << (at < lines.size() ? lines[at] : "(end)") << "]\n  again: ["
                  << (at < again_lines.size() ? again_lines[at] : "(end)") << "]";
  }
}

// Lines the corpus may lack, each once in a program of its own.
TEST_F(CleanStability, TrickyLinesCleanTheSameTwice) {
  const char* const lines[] = {
      "IF A THEN  B:\t C ELSE  D",
      "A=1::B=2",
      "IF X THEN A = 1:",
      "IF X THEN:",
      "FOR I = 1 TO 2: FOR J = 1 TO 2: IF A THEN NEXT J, I",
      "IF A THEN FOR I = 1 TO 3: PRINT I: NEXT I ELSE DO: LOOP",
      "10 IF A THEN IF B THEN C ELSE 20 ELSE 30",
      "\tStart: X = 1",
      "IF A THEN\t' block\r\nX = 1\r\nEND IF",
      "PRINT \"open   ",
      "X = 1: PRINT \"open:  ",
      "  REM a: b",
      "5\r\n?\r\nB\r\n'",
      "NEXT: POKE 1, 2",
      "FORTUNE: FORMAT$ = \"x\"",
      "SELECT CASE A: CASE 1: B: CASE ELSE: C: END SELECT",
      // Lines QuickBASIC itself would refuse, which the copy must still
      // keep as they are.
      "*X = 1",
      "  * PRINT",
      "\x01X = 1\r\n\x08Y\r\n\x0b\tZ\r\n\t\x0c IF A THEN B: C",
      "X = 1: 25 PRINT",
      "X = 1: alarm: 3v = 2",
      "IF A THEN B = 2.else C",
      "IF A THEN B: 25 PRINT ELSE 7",
      "IF GOTO X = 1 THEN B: C",
      "IF GOTO X = 1 THEN 'c\r\nB\r\nEND IF",
      "IF$ = 1 THEN B: C",
      "REM$ x: y",
      // Lines that end in a colon, block words in any letter case, lone
      // apostrophes, a block IF in an ELSE branch.
      "SELECT CASE K\r\nCASE 9:\r\nCASE ELSE:\r\nCASE IS = 1: X: GOTO EOW:\r\nEND SELECT",
      "Start: FOR I = 1 TO 3:\r\nNEXT",
      "min: IF a THEN b: GOTO min:",
      "10 For I = 1 To 3\r\n10 Next I\r\nfor i=1 to 100: next i",
      "'\r\n  '\r\nLab: '\r\nIF X = 1 THEN'test\r\nEND IF",
      "IF A THEN\r\nELSE IF B THEN\r\nX\r\nEND IF\r\nEnd If",
      "IF A THEN\r\nEND IF IF B THEN 'c\r\nX\r\nEND IF",
      "IF A THEN\r\nElse\tX = 1\r\nelse\r\nEND IF",
      // Statements that no QuickBASIC rule reads: kept as written.
      "END IF IF THEN:L",
      "END IF REM:w",
      "IF THEN DATA else",
      "IF X THEN DATA else",
      "IF THEN:2",
      "IF X THEN:20",
      "IF>THEN ELSEIF ELSE",
      "ELSE REM:\r\n\x0c",
      "IF X THEN DATA a'b: c ELSE d",
      // An apostrophe among DATA items is data, so a string left open
      // behind the DATA's colon keeps the blanks at its end.
      "DATA a'b: PRINT \"x  ",
      // Block words in a single-line IF's branch that open or close no
      // block of their own there.
      "IF A THEN NEXT: B",
      "FOR I = 1 TO 3\r\nIF A THEN C ELSE NEXT: B\r\nNEXT",
      "IF A THEN SELECT CASE X: CASE 1: B: END SELECT",
      "X = 1: data a'b: PRINT \"x  \r\nIF X THEN DATA a'b: PRINT \"x  ",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const std::string source = std::string(line) + "\r\n";
    WriteFile("PROG.BAS", source);
    for (int mode : {4, 3}) {
      SCOPED_TRACE("job " + std::to_string(mode));
      const std::string copy = Clean(mode, "PROG", source);
      EXPECT_TRUE(CompareProgramTexts(source, copy).same) << copy;
      WriteFile("AGAIN.BAS", copy);
      EXPECT_EQ(Clean(mode, "AGAIN", copy), copy);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CleanStability, ::testing::ValuesIn(TextProgramsOrNone()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           if (info.param.empty()) return std::string("CorpusMissing");
                           return CaseName(info.index, info.param);
                         });

}  // namespace
}  // namespace strata::testing
