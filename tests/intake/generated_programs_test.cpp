// Programs made up from a seed, with blocks of every kind, single-line IFs,
// colons, labels, remarks and strings that hold the block words, keywords
// in any letter case and blanks and tabs between the words: each is cleaned
// in both clean jobs, the copy must be the same program as its source, and
// cleaning the copy again must give it back byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "check/same_program.h"
#include "run_fixture.h"

namespace strata::testing {
namespace {

/// Makes one program from a seed.
class ProgramMaker {
 public:
  explicit ProgramMaker(uint32_t seed) : rng_(seed) {}

  /// About `lines` lines, every block closed at the end.
  std::string Make(int lines) {
    // Each pass of the first loop adds one line. Close() may open a new IF behind an END IF, so
    // the second loop can run more often than there were open blocks.
    std::string out;
    for (int i = 0; i < lines; ++i) out += Line() + "\r\n";
    while (!open_.empty()) out += Indent() + Close() + "\r\n";
    return out;
  }

 private:
  // kElse is an IF block whose ELSE is already written. Branch() turns kIf into kElse in place, so
  // no second ELSE or late ELSEIF follows; both end in END IF.
  enum class Block { kFor, kDo, kWhile, kSelect, kIf, kElse };

  // Gives 0 to n - 1, so n must be at least 1. Each draw advances rng_, so an added or dropped
  // draw changes the rest of the program. Operands of + are evaluated in an unspecified order and
  // the distribution's algorithm is the library's own, so a seed may give another program under
  // another toolchain.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(int percent) { return Pick(100) < percent; }
  // The result refers into the vector passed in, mostly a temporary, so callers copy it or use it
  // within the same expression. An entry listed twice is twice as likely.
  template <class T>
  const T& OneOf(const std::vector<T>& choices) {
    return choices[static_cast<std::size_t>(Pick(static_cast<int>(choices.size())))];
  }

  /// A keyword (or a few words) in capitals, small letters, as a name or
  /// in a random mix.
  std::string Kw(std::string_view word) {
    std::string out(word);
    const int style = Pick(4);
    for (std::size_t i = 0; i < out.size(); ++i) {
      const char c = out[i];
      if (c < 'A' || c > 'Z') continue;
      // Style 0 leaves the capitals. Style 2 keeps the first letter of each word, so END IF
      // becomes End If.
      const bool small = style == 1 || (style == 2 && i > 0 && out[i - 1] != ' ') ||
                         (style == 3 && Chance(50));
      if (small) out[i] = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  /// What stands between two words.
  std::string Gap() { return OneOf<std::string>({" ", " ", " ", "  ", "\t", " \t"}); }
  std::string Indent() { return OneOf<std::string>({"", "", "  ", "    ", "\t", "\t\t", " \t"}); }

  // Many of these begin with a block word or REM (FORTUNE, IFLAG, DOUBLE, REMARK) and must still
  // be read as plain names.
  std::string Name() {
    return OneOf<std::string>({"A", "b", "Count%", "x$", "FORTUNE", "ELSEWHERE", "IFLAG", "DOUBLE",
                               "NEXTX", "REMARK", "Loops", "thenX", "CASES", "total#"});
  }
  // Nothing keeps labels unique or gives a GOTO an existing target.
  std::string Label() { return OneOf<std::string>({"Start", "Again", "min", "Lab1", "EndIt"}); }
  std::string Str() {
    return OneOf<std::string>({"\"a:b\"", "\"ELSE\"", "\"THEN:\"", "\"REM x\"", "\"it's\"",
                               "\"don't: ELSE\"", "\"\"", "\"  \"", "\"'\""});
  }
  // A remark takes in the rest of its line, so callers put it last.
  std::string Remark() {
    const std::string text = OneOf<std::string>(
        {"note", "a: b", "or ELSE", "THEN what", "REM", "it's: ok", "", "IF x THEN y"});
    return Chance(70) ? "'" + text : Kw("REM") + (text.empty() ? "" : Gap() + text);
  }
  std::string Cond() {
    return OneOf<std::string>({"X", "a$", "b", "(c)", "FORTUNE"}) +
           OneOf<std::string>({" > 1", " = \"THEN\"", "", " <> x"});
  }

  /// A statement that opens, branches or closes no block.
  std::string Simple() {
    switch (Pick(10)) {
      case 0:
        return Kw("PRINT") + Gap() + Str() + "; " + Name();
      case 1:
        return Name() + Gap() + "=" + Gap() + Name() + " + 1";
      case 2:
        return Kw("GOSUB") + Gap() + Label();
      case 3:
        return Kw("GOTO") + Gap() + Label();
      case 4:
        return Kw("CLS");
      case 5:
        return Kw("BEEP");
      case 6:
        return "x$" + Gap() + "=" + Gap() + Str();
      case 7:
        return Kw("DATA") + Gap() + OneOf<std::string>({"1, 2", "a, ELSE", "\"x:y\", z", "it's, b"});
      case 8:
        return Kw("LOCATE") + Gap() + "1, 2";
      default:
        return Kw("PRINT");
    }
  }

  /// Statements joined by colons, sometimes with a remark at the end.
  std::string Statements(int most) {
    // Yields 1 to `most` statements: Pick(3) gives 0 to 2 further ones, and Statements(1) is
    // exactly one.
    std::string out = Simple();
    for (int n = Pick(most); n > 0; --n) {
      out += ':';
      out += Gap();
      out += Simple();
    }
    // Behind a DATA statement this apostrophe counts among the DATA items and starts no remark.
    if (Chance(15)) out += Gap() + "'" + OneOf<std::string>({"c", "a: b ELSE c", ""});
    return out;
  }

  std::string SingleIf() {
    std::string out = Kw("IF") + Gap() + Cond() + Gap() + Kw("THEN") + Gap();
    // Each chance applies only when those before it failed: 15% jumps, 17% loops (20% of the
    // remaining 85), about 10% nested IFs, and otherwise plain statements.
    if (Chance(15)) {
      out += Chance(50) ? std::string("100") : Label();
    } else if (Chance(20)) {
      // This loop is opened and closed within the line, so it never enters open_.
      out += Kw("FOR") + " I = 1 " + Kw("TO") + " 3:" + Gap() + Simple() + ":" + Gap() +
             Kw("NEXT") + " I";
    } else if (Chance(15)) {
      out += Kw("IF") + Gap() + Cond() + Gap() + Kw("THEN") + Gap() + Statements(1);
    } else {
      out += Statements(2);
    }
    // After a nested IF this ELSE belongs to the inner one; after a branch that ended in a remark
    // it is merely more remark text.
    if (Chance(40)) out += Gap() + Kw("ELSE") + Gap() + Statements(1);
    if (Chance(10)) out += ":";
    return out;
  }

  std::string Indent(std::string text) { return Indent() + text; }

  // Records the block in open_ and returns its opening line. Callers check the depth first.
  std::string Open() {
    switch (Pick(5)) {
      case 0:
        open_.push_back(Block::kFor);
        return Kw("FOR") + Gap() + "I" + Gap() + "=" + Gap() + "1" + Gap() + Kw("TO") + Gap() + "3";
      case 1:
        open_.push_back(Block::kDo);
        return Kw("DO") + (Chance(50) ? Gap() + Kw("WHILE") + Gap() + Cond() : "");
      case 2:
        open_.push_back(Block::kWhile);
        return Kw("WHILE") + Gap() + Cond();
      case 3:
        open_.push_back(Block::kSelect);
        return Kw("SELECT CASE") + Gap() + Name();
      default:
        open_.push_back(Block::kIf);
        // Only a remark may follow THEN here; a statement would make it a single-line IF, with no
        // END IF to come.
        return Kw("IF") + Gap() + Cond() + Gap() + Kw("THEN") +
               (Chance(20) ? Gap() + "'" + OneOf<std::string>({"c", "", "x: ELSE"}) : "");
    }
  }

  // Needs a non-empty open_, as does Branch(); both read its back without a check.
  std::string Close() {
    const Block block = open_.back();
    open_.pop_back();
    switch (block) {
      case Block::kFor:
        // Two loops may end in one NEXT.
        if (!open_.empty() && open_.back() == Block::kFor && Chance(30)) {
          open_.pop_back();
          return Kw("NEXT") + Gap() + "I," + Gap() + "J";
        }
        return Kw("NEXT") + (Chance(70) ? Gap() + "I" : "");
      case Block::kDo:
        return Kw("LOOP") + (Chance(40) ? Gap() + Kw("UNTIL") + Gap() + Cond() : "");
      case Block::kWhile:
        return Kw("WEND");
      case Block::kSelect:
        return Kw("END SELECT");
      case Block::kIf:
      case Block::kElse:
        // One block is popped and another pushed, so the depth stays the same.
        if (Chance(10)) {
          // A block IF right behind the END IF, on its line.
          open_.push_back(Block::kIf);
          return Kw("END IF") + Gap() + Kw("IF") + Gap() + Cond() + Gap() + Kw("THEN");
        }
        return Kw("END IF");
    }
    return "";
  }

  /// A branch of the innermost block, when it has one left.
  std::string Branch() {
    Block& block = open_.back();
    if (block == Block::kSelect) {
      std::string out = Kw("CASE") + Gap() +
                        OneOf<std::string>({"1", "ELSE", "IS = 1", "\"a\", \"b\"", "9"});
      if (Chance(30)) out += ":";
      if (Chance(20)) out += Gap() + Simple() + ":";
      return out;
    }
    if (block == Block::kIf) {
      if (Chance(30)) return Kw("ELSEIF") + Gap() + Cond() + Gap() + Kw("THEN");
      // Must come before the push_back below, which may reallocate open_ and leave `block`
      // dangling.
      block = Block::kElse;
      if (Chance(25)) {
        // ELSE with a block IF of its own in its branch.
        open_.push_back(Block::kIf);
        return Kw("ELSE") + Gap() + Kw("IF") + Gap() + Cond() + Gap() + Kw("THEN");
      }
      return Kw("ELSE") + (Chance(20) ? Gap() + "'" + OneOf<std::string>({"x", ""}) : "");
    }
    // FOR, DO, WHILE and an IF past its ELSE have no branch left, so a plain statement stands in.
    return Simple();
  }

  std::string Line() {
    // One roll is held against rising limits, and a roll whose block condition fails falls through
    // to the next test. With no block open, a 25 passes Branch() by and gives a single-line IF; at
    // depth six, a 5 closes a block instead of opening one. Branch() does not check the depth, so
    // an ELSE IF can go beyond six.
    const int roll = Pick(100);
    if (roll < 12 && open_.size() < 6) return Indent(Open());
    if (roll < 22 && !open_.empty()) return Indent(Close());
    if (roll < 30 && !open_.empty()) return Indent(Branch());
    if (roll < 42) return Indent(SingleIf());
    if (roll < 48) {
      std::string out = Label() + ":";
      switch (Pick(6)) {
        case 0:
          break;
        case 1:
          out += " '";
          break;
        case 2:
          out += Gap() + Statements(1);
          break;
        case 3:
          out += ' ';
          out += SingleIf();
          break;
        case 4:
          out += Gap() + Remark();
          break;
        default:
          if (open_.size() < 6) out += Gap() + Open();
          break;
      }
      return Indent(out);
    }
    if (roll < 55) return Indent(Remark());
    if (roll < 58) return Indent("'");
    if (roll < 60) return "";
    if (roll < 64) {
      // Numbers run from 10 to 900 in tens and may repeat. These lines get no indentation, so the
      // number stands first.
      std::string number = std::to_string(10 * (Pick(90) + 1)) + " ";
      if (Chance(30) && open_.size() < 6) return number + Open();
      return number + (Chance(30) ? SingleIf() : Simple());
    }
    std::string out = Statements(3);
    if (Chance(15)) {
      out += ":";
    } else if (Chance(8)) {
      // A string left open at the end keeps the blanks there.
      out += ':';
      out += Gap();
      out += Kw("PRINT");
      // Must be the last thing on the line, as an open string would swallow whatever followed.
      out += " \"open  ";
    }
    return Indent(out);
  }

  std::mt19937 rng_;
  // The open blocks, innermost at the back.
  std::vector<Block> open_;
};

class GeneratedPrograms : public SourceRunTest {
 protected:
  std::string Clean(int mode, const std::string& name, const std::string& source) {
    // A CR LF pair counts twice, so there are more keys than the run needs at one per line plus
    // the closing wait.
    const auto lines = static_cast<std::size_t>(
        std::count_if(source.begin(), source.end(), [](char c) { return c == '\n' || c == '\r'; }));
    // Without this, a run that saves nothing would leave the copy of an earlier seed or job to be
    // taken for its own.
    rig.files.Remove(name + ".NEW");
    EXPECT_EQ(Run(mode, name, lines + 8), RunEnd::kMenu);
    if (!rig.files.Load(name + ".NEW")) {
      // Row 23 is where a run says why its copy could not be saved.
      ADD_FAILURE() << "no copy: " << RowText(screen(), 23, 1, 80) << "\n" << source;
      return "";
    }
    return ReadFile(name + ".NEW");
  }
};

TEST_F(GeneratedPrograms, CleanToTheSameProgramAndTheSameBytesTwice) {
  for (uint32_t seed = 1; seed <= 1000; ++seed) {
    // A fresh maker for each seed lets a failing program be made again from its seed alone.
    const std::string source = ProgramMaker(seed).Make(60);
    WriteFile("PROG.BAS", source);
    for (int mode : {4, 3}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", job " + std::to_string(mode));
      const std::string copy = Clean(mode, "PROG", source);
      // Clean() has already reported a missing copy; go on with the next job.
      if (copy.empty()) continue;
      const SameProgramVerdict verdict = CompareProgramTexts(source, copy);
      EXPECT_TRUE(verdict.same) << "the copy changes source line " << verdict.source_line << ": "
                                << verdict.detail << "\n" << source;
      // Under a name of its own, the second copy goes to AGAIN.NEW. In job 3 this also shows that
      // comment boxes are not added twice.
      WriteFile("AGAIN.BAS", copy);
      const std::string again = Clean(mode, "AGAIN", copy);
      if (again == copy) continue;
      const std::vector<std::string> lines = CrLfLinesOf(copy);
      const std::vector<std::string> again_lines = CrLfLinesOf(again);
      // Finds the first differing line, counted from 0 and reported from 1. If one copy is merely
      // longer, the other shows (end).
      std::size_t at = 0;
      while (at < lines.size() && at < again_lines.size() && lines[at] == again_lines[at]) ++at;
      ADD_FAILURE() << "the copy of the copy differs from line " << at + 1 << ":\n  copy:  ["
                    << (at < lines.size() ? lines[at] : "(end)") << "]\n  again: ["
                    << (at < again_lines.size() ? again_lines[at] : "(end)") << "]\nsource:\n"
                    << source;
    }
  }
}

}  // namespace
}  // namespace strata::testing
