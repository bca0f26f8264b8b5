/*
 * Checks the text and number rules by running tables of small lambdas and comparing what they
 * give, or the condition they raise, with a literal. Positions in these calls count from 1, and a
 * position or count outside its range raises instead of being clamped, except that a count
 * reaching past the end is cut short. Rows share no state, so they can be added or reordered
 * freely. The row's name goes into the failure message, since one loop runs the whole table.
 * Comparison order and the state of a target after a failed call have tests of their own.
 */
#include "console/text_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "console/condition.h"

namespace strata {
namespace {

/// One rule applied to fixed arguments, with the text it must give.
struct TextCase {
  const char* name;
  // Deferred so that the call runs inside the checking loop, not while the table is being built.
  std::function<Text()> rule;
  Text expected;
};

// Overwrite changes its target in place, so this takes a copy and returns it, which lets a table
// row start from a literal. The default -2 means that no count was given and picks the call
// without one. -1 could not serve as that mark, because a row passes it on as a real negative
// count that must raise.
Text Overwritten(Text target, int p, std::string_view source, int n = -2) {
  if (n == -2) {
    Overwrite(target, p, source);
  } else {
    Overwrite(target, p, source, n);
  }
  return target;
}

// Overwriting never lengthens the target: "XYZ" at 4 in "ABCDE" has room for two characters and
// gives "ABCXY". Trimming takes blanks but not tabs, and number texts keep a leading blank in the
// place of the minus sign.
TEST(TextRules, GiveTheTextsOfThePc) {
  const std::vector<TextCase> cases = {
      {"mid from 2", [] { return Mid("ABCDE", 2); }, "BCDE"},
      {"mid 2 for 3", [] { return Mid("ABCDE", 2, 3); }, "BCD"},
      {"mid past the end", [] { return Mid("ABC", 4); }, ""},
      {"mid count past the end", [] { return Mid("ABC", 2, 10); }, "BC"},
      {"mid count 0", [] { return Mid("ABC", 1, 0); }, ""},
      {"left 2", [] { return Left("ABC", 2); }, "AB"},
      {"left more than length", [] { return Left("ABC", 9); }, "ABC"},
      {"overwrite ABCDE at 4 with XYZ", [] { return Overwritten("ABCDE", 4, "XYZ"); }, "ABCXY"},
      {"overwrite limited to 1", [] { return Overwritten("ABCDE", 2, "XYZ", 1); }, "AXCDE"},
      {"overwrite short source", [] { return Overwritten("ABCDE", 1, "X"); }, "XBCDE"},
      {"overwrite n 0", [] { return Overwritten("ABCDE", 1, "XYZ", 0); }, "ABCDE"},
      {"overwrite last position", [] { return Overwritten("ABCDE", 5, "XYZ"); }, "ABCDX"},
      // Moved in place: a source that is a part of the target itself.
      {"overwrite with a part of itself",
       [] {
         Text target = "ABCDEF";
         // The source views the target's own first four bytes, "ABCD", and lands one place further
         // on. A plain forward byte copy would read bytes it had just written and give "AAAAAF";
         // the right result needs the source as it was before the call.
         Overwrite(target, 2, std::string_view(target).substr(0, 4));
         return target;
       },
       "AABCDF"},
      {"trim tab X blank", [] { return Trim("\tX "); }, "\tX"},
      {"trim both", [] { return Trim("  A B  "); }, "A B"},
      {"trim left", [] { return TrimLeft("  A "); }, "A "},
      {"trim all blanks", [] { return Trim("   "); }, ""},
      {"upper a to z only", [] { return Upper("abz{`\x81\xa0 qB"); }, "ABZ{`\x81\xa0 QB"},
      {"repeat", [] { return Repeat(3, '\xcd'); }, "\xcd\xcd\xcd"},
      {"repeat 0", [] { return Repeat(0, 'x'); }, ""},
      {"join", [] { return Join("AB", "CD"); }, "ABCD"},
      {"number 7", [] { return NumberText(7); }, " 7"},
      {"number 12", [] { return NumberText(12); }, " 12"},
      {"number 0", [] { return NumberText(0); }, " 0"},
      {"number -3", [] { return NumberText(-3); }, "-3"},
      {"number -32768", [] { return NumberText(-32768); }, "-32768"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(c.rule(), c.expected) << c.name;
  }
}

// The result is a long so that positions, blank counts and rounded numbers fit one table.
struct NumberCase {
  const char* name;
  std::function<long()> rule;
  long expected;
};

// An empty text is found at the start position while that lies within s, so 3 in "ABC" gives 3 but
// 4 gives 0. Halves round to the even neighbour: 27.5 and 28.5 both give 28. The range is checked
// after rounding, which is why -32768.5 passes as -32768.
TEST(TextRules, GiveTheNumbersOfThePc) {
  const std::vector<NumberCase> cases = {
      {"empty text in ABC", [] { return Position("ABC", ""); }, 1},
      {"empty text in ABC from 3", [] { return Position("ABC", "", 3); }, 3},
      {"empty text past the end", [] { return Position("ABC", "", 4); }, 0},
      {"anything in empty text", [] { return Position("", "A"); }, 0},
      {"empty in empty", [] { return Position("", ""); }, 0},
      {"B in ABCB", [] { return Position("ABCB", "B"); }, 2},
      {"B in ABCB from 3", [] { return Position("ABCB", "B", 3); }, 4},
      {"missing", [] { return Position("ABC", "D"); }, 0},
      {"longer than s", [] { return Position("AB", "ABC"); }, 0},
      {"leading blanks", [] { return static_cast<long>(LeadingBlanks("  \tA")); }, 2},
      // Long indentations are counted eight bytes at a time.
      {"leading blanks, eight", [] { return static_cast<long>(LeadingBlanks("        A")); }, 8},
      {"leading blanks, eleven",
       [] { return static_cast<long>(LeadingBlanks("           X = 1 \"   \"")); }, 11},
      {"leading blanks only", [] { return static_cast<long>(LeadingBlanks(std::string(17, ' '))); },
       17},
      {"leading blanks, byte 160 is none",
       [] { return static_cast<long>(LeadingBlanks(" \xA0 ABCDEF")); }, 1},
      {"round 2.5", [] { return RoundToInt(2.5); }, 2},
      {"round 3.5", [] { return RoundToInt(3.5); }, 4},
      {"round 27.5", [] { return RoundToInt((80 - 25) / 2.0); }, 28},
      {"round 28.5", [] { return RoundToInt((80 - 23) / 2.0); }, 28},
      {"round 0.5", [] { return RoundToInt(0.5); }, 0},
      {"round -2.5", [] { return RoundToInt(-2.5); }, -2},
      {"round -2.6", [] { return RoundToInt(-2.6); }, -3},
      {"round 32767.4", [] { return RoundToInt(32767.4); }, 32767},
      {"round -32768", [] { return RoundToInt(-32768.0); }, -32768},
      {"round -3.5", [] { return RoundToInt(-3.5); }, -4},
      {"round -0.5", [] { return RoundToInt(-0.5); }, 0},
      {"round 1.4999", [] { return RoundToInt(1.4999); }, 1},
      {"round -32768.5", [] { return RoundToInt(-32768.5); }, -32768},
      {"checked 32767", [] { return static_cast<long>(CheckedInt(32767)); }, 32767},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(c.rule(), c.expected) << c.name;
  }
}

TEST(TextRules, CompareAsUnsignedBytesWithThePrefixFirst) {
  EXPECT_LT(Text("AB"), Text("ABC"));
  // Compared as signed chars, "\x80" would be -128 and come before "Z".
  EXPECT_LT(Text("Z"), Text("\x80"));  // bytes above 127 sort after ASCII
  EXPECT_LT(Text(""), Text("\x01"));
  EXPECT_EQ(Text("AB"), Text("AB"));
  // A trailing blank counts; the shorter text is not padded before comparing.
  EXPECT_NE(Text("AB"), Text("AB "));
}

struct RaiseCase {
  const char* name;
  std::function<void()> rule;
  Condition expected;
};

// Bad positions, counts and lengths raise an illegal function call, while numbers that leave the
// 16-bit range raise an overflow. 32767.5 is such a case, as its even neighbour is 32768.
TEST(TextRules, RaiseTheirConditions) {
  // Exactly at the limit, so a single further character must raise. The lambdas below capture it
  // by reference, so it has to outlive the loop that runs them.
  const std::string longest(kMaxTextLength, 'x');
  const std::vector<RaiseCase> cases = {
      {"mid from 0", [] { Mid("ABC", 0); }, Condition::kIllegalFunctionCall},
      {"mid negative count", [] { Mid("ABC", 1, -1); }, Condition::kIllegalFunctionCall},
      {"left negative", [] { Left("ABC", -1); }, Condition::kIllegalFunctionCall},
      {"overwrite at 0", [] { Overwritten("ABC", 0, "X"); }, Condition::kIllegalFunctionCall},
      {"overwrite past the end", [] { Overwritten("ABC", 4, "X"); },
       Condition::kIllegalFunctionCall},
      {"overwrite empty target", [] { Overwritten("", 1, "X"); }, Condition::kIllegalFunctionCall},
      {"overwrite negative count", [] { Overwritten("ABC", 1, "X", -1); },
       Condition::kIllegalFunctionCall},
      {"position from 0", [] { Position("ABC", "A", 0); }, Condition::kIllegalFunctionCall},
      {"position from 0 in empty", [] { Position("", "", 0); }, Condition::kIllegalFunctionCall},
      {"repeat negative", [] { Repeat(-1, 'x'); }, Condition::kIllegalFunctionCall},
      {"join past the limit", [&] { Join(longest, "y"); }, Condition::kIllegalFunctionCall},
      {"text past the limit", [&] { CheckLength(longest + "y"); }, Condition::kIllegalFunctionCall},
      {"round 32767.5", [] { RoundToInt(32767.5); }, Condition::kOverflow},
      {"round -32768.6", [] { RoundToInt(-32768.6); }, Condition::kOverflow},
      {"round 1e300", [] { RoundToInt(1e300); }, Condition::kOverflow},
      {"round not a number", [] { RoundToInt(std::numeric_limits<double>::quiet_NaN()); },
       Condition::kOverflow},
      {"checked 32768", [] { CheckedInt(32768); }, Condition::kOverflow},
      {"checked -32769", [] { CheckedInt(-32769); }, Condition::kOverflow},
  };
  for (const RaiseCase& c : cases) {
    try {
      c.rule();
      // Reached when the rule returned normally. It records the failure without leaving the loop,
      // so the remaining rows still run.
      ADD_FAILURE() << c.name << ": nothing raised";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.condition(), c.expected) << c.name;
    }
  }
  // The limit itself is allowed: joining an empty text keeps the length at kMaxTextLength.
  EXPECT_NO_THROW(Join(longest, ""));
  EXPECT_NO_THROW(CheckLength(longest));
}

// Arguments must be checked before the first byte is written. Position 4 is one past the end of
// "ABC"; in the second call the position is good and the count alone is wrong, so a late check
// could leave "XBC" behind.
TEST(TextRules, FailedOverwriteLeavesTheTargetAlone) {
  Text target = "ABC";
  EXPECT_THROW(Overwrite(target, 4, "X"), Failure);
  EXPECT_THROW(Overwrite(target, 1, "X", -1), Failure);
  EXPECT_EQ(target, "ABC");
}

}  // namespace
}  // namespace strata
