// The unified diff of a source against its cleaned copy: made while both
// are read, the same as dtl's over the whole texts where a change is
// surrounded by lines both share, and always a diff that patches the old
// text into the new one.

#include "cli/unified_diff.h"

#include <dtl/dtl.hpp>
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace strata::testing {
namespace {

std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

/// dtl's unified diff over the two texts whole, each line with its LF.
std::string WholeTextDiff(const std::string& a, const std::string& b) {
  auto with_line_ends = [](const std::string& text) {
    std::vector<std::string> lines = LinesOf(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i + 1 < lines.size() || text.ends_with('\n')) lines[i] += '\n';
    }
    return lines;
  };
  dtl::Diff<std::string, std::vector<std::string>> diff(with_line_ends(a), with_line_ends(b));
  diff.compose();
  diff.composeUnifiedHunks();
  std::ostringstream out;
  out << "--- a\n+++ b\n";
  diff.printUnifiedFormat(out);
  // dtl prints every line with a line end of its own.
  std::string text = out.str();
  std::string once;
  for (std::size_t i = 0; i < text.size(); ++i) {
    once.push_back(text[i]);
    if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return once;
}

/// The old text patched with the diff; fails the test where a hunk does not
/// fit the text or its counts.
std::vector<std::string> Patched(const std::vector<std::string>& old_lines,
                                 const std::string& diff) {
  std::vector<std::string> lines = LinesOf(diff);
  std::vector<std::string> out;
  std::size_t next_old = 0;  // lines of the old text taken so far
  std::size_t i = 2;
  EXPECT_TRUE(lines.size() >= 2 && lines[0] == "--- a" && lines[1] == "+++ b");
  while (i < lines.size()) {
    long a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(std::sscanf(lines[i].c_str(), "@@ -%ld,%ld +%ld,%ld @@", &a, &b, &c, &d), 4)
        << lines[i];
    ++i;
    const std::size_t start = static_cast<std::size_t>(b == 0 ? a : a - 1);
    EXPECT_GE(start, next_old) << "hunks out of order";
    while (next_old < start && next_old < old_lines.size()) out.push_back(old_lines[next_old++]);
    // (An empty new side is numbered from 1, as dtl numbers it.)
    if (d > 0) {
      EXPECT_EQ(static_cast<long>(out.size()) + 1, c) << "new start";
    }
    long seen_old = 0, seen_new = 0;
    for (; i < lines.size() && !lines[i].starts_with("@@"); ++i) {
      const char mark = lines[i][0];
      const std::string text = lines[i].substr(1);
      if (mark != '+') {
        EXPECT_LT(next_old, old_lines.size());
        if (next_old < old_lines.size()) {
          EXPECT_EQ(old_lines[next_old], text);
        }
        ++next_old;
        ++seen_old;
      }
      if (mark != '-') {
        out.push_back(text);
        ++seen_new;
      }
    }
    EXPECT_EQ(seen_old, b);
    EXPECT_EQ(seen_new, d);
  }
  while (next_old < old_lines.size()) out.push_back(old_lines[next_old++]);
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(UnifiedDiffTest, ChangesBetweenSharedLinesAreDiffedAsDtlDiffsTheWholeTexts) {
  // Cleaning's own kinds of change, with shared lines around them.
  // Longer than the diff reads ahead, so that it finds where the texts
  // agree again rather than diffing the rest whole.
  std::vector<std::string> base;
  for (int i = 0; i < 30000; ++i) base.push_back("PRINT " + std::to_string(i) + "\r");
  struct Case {
    const char* name;
    std::vector<std::string> (*change)(std::vector<std::string>);
  };
  const Case cases[] = {
      {"one line reindented",
       [](std::vector<std::string> v) {
         v[30] = "     " + v[30];
         return v;
       }},
      {"lines put in (an IF expanded)",
       [](std::vector<std::string> v) {
         v.insert(v.begin() + 20, {"     IF A THEN\r", "          B\r", "     END IF\r"});
         return v;
       }},
      {"a blank line put in beside one",
       [](std::vector<std::string> v) {
         v[10] = "\r";
         v.insert(v.begin() + 10, "\r");
         return v;
       }},
      {"changes four lines apart join one hunk",
       [](std::vector<std::string> v) {
         v[10] = "X\r";
         v[15] = "Y\r";
         return v;
       }},
      {"changes seven lines apart are two hunks",
       [](std::vector<std::string> v) {
         v[10] = "X\r";
         v[18] = "Y\r";
         return v;
       }},
      {"first and last lines",
       [](std::vector<std::string> v) {
         v.front() = "X\r";
         v.back() = "Y\r";
         v.push_back("Z");
         return v;
       }},
      {"a line left out", [](std::vector<std::string> v) {
         v.erase(v.begin() + 40);
         return v;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string a = Joined(base);
    const std::string b = Joined(c.change(base));
    EXPECT_EQ(UnifiedDiff("a", "b", a, b), WholeTextDiff(a, b));
  }
  EXPECT_EQ(UnifiedDiff("a", "b", Joined(base), Joined(base)), "");
}

TEST(UnifiedDiffTest, EveryDiffPatchesTheOldTextIntoTheNew) {
  // Random texts of few distinct lines (so that many lines repeat), with
  // random lines changed, put in and left out.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const int alphabet = 2 + static_cast<int>(random() % 6);
    // Short texts, long ones, and a few longer than the diff reads ahead,
    // which it diffs in stretches.
    const int length = round >= 296 ? 25000 : static_cast<int>(random() % (round < 250 ? 80 : 6000));
    std::vector<std::string> a, b;
    for (int i = 0; i < length; ++i) a.push_back("L" + std::to_string(random() % alphabet));
    for (const std::string& line : a) {
      switch (random() % 8) {
        case 0:
          break;  // left out
        case 1:
          b.push_back("N" + std::to_string(random() % alphabet));
          break;
        case 2:
          b.push_back(line);
          b.push_back("L" + std::to_string(random() % alphabet));
          break;
        default:
          b.push_back(line);
      }
    }
    const std::string diff = UnifiedDiff("a", "b", Joined(a), Joined(b));
    if (a == b) {
      EXPECT_EQ(diff, "");
      continue;
    }
    EXPECT_EQ(Patched(a, diff), b);
  }
}

TEST(UnifiedDiffTest, ALongTextWithASmallChangeIsReadAheadOnlyTenThousandLines) {
  constexpr long kLines = 300000;
  long read_old = 0, read_new = 0;
  auto numbered = [](long& count, bool changed) {
    return [&count, changed](std::string& line) {
      if (count == kLines) return false;
      ++count;
      line = (changed && count == 1000) ? "X = 0\r\n" : "X = " + std::to_string(count) + "\r\n";
      return true;
    };
  };
  std::string first_hunk;
  long read_at_first_hunk = -1;
  WriteUnifiedDiff("a", "b", numbered(read_old, false), numbered(read_new, true),
                   [&](std::string_view bytes) {
                     if (bytes.starts_with("@@") && read_at_first_hunk < 0) {
                       first_hunk = bytes;
                       read_at_first_hunk = std::max(read_old, read_new);
                     }
                   });
  EXPECT_EQ(first_hunk,
            "@@ -997,7 +997,7 @@\n X = 997\r\n X = 998\r\n X = 999\r\n");
  EXPECT_GT(read_at_first_hunk, 0);
  // Read ahead to see whether the texts end within reach (10,000 lines).
  EXPECT_LT(read_at_first_hunk, 1000 + 12000) << "the diff read far ahead of the change";
  EXPECT_EQ(read_old, kLines);
  EXPECT_EQ(read_new, kLines);
}

}  // namespace
}  // namespace strata::testing
