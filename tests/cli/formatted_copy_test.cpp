// The pieces of the formatter's copy that decide from bytes: the line end
// and the Ctrl-Z of a source, the same-program check of a spooled copy and
// the byte comparison that leaves an unchanged file untouched.

#include "cli/formatted_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/posix_file_system.h"

namespace strata {
namespace {

/// The shape of a text given in pieces of `piece` bytes (0: whole).
SourceShape ShapeOf(const std::string& text, std::size_t piece = 0) {
  SourceShape shape;
  if (piece == 0) piece = text.size() + 1;
  for (std::size_t at = 0; at < text.size(); at += piece) shape.Add(text.substr(at, piece));
  return shape;
}

TEST(SourceShape, TheCopyTakesTheLineEndOfMostLines) {
  struct Case {
    std::string text;
    bool cr_lf;
  };
  const std::vector<Case> cases = {
      {"", false},
      {"PRINT 1", false},
      {"A\nB\n", false},
      {"A\r\nB\r\n", true},
      {"A\r\nB\nC\n", false},
      {"A\r\nB\r\nC\n", true},
      {"A\r\nB\n", true},   // a tie: the first line end
      {"A\nB\r\n", false},  // a tie: the first line end
      // A lone CR ends a line but has no say.
      {"A\rB\rC\r\n", true},
      {"A\r\r\nB\r\r\n", true},
      {"A\rB\r", false},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {0, 1, 2}) {
      EXPECT_EQ(ShapeOf(c.text, piece).CrLf(), c.cr_lf) << testing::PrintToString(c.text)
                                                        << " in pieces of " << piece;
    }
  }
}

TEST(SourceShape, TextAfterACtrlZIsFoundOnTheLineOfTheMark) {
  struct Case {
    std::string text;
    long line;
  };
  const std::vector<Case> cases = {
      {"PRINT 1\r\n", 0},
      {"PRINT 1\r\n\x1a", 0},
      {std::string("PRINT 1\r\n\x1a\x1a\r\n \t\0", 15), 0},  // a DOS file's padding
      {"PRINT 1\r\n\x1aX", 2},
      {"PRINT 1\r\nPRINT 2\x1a\r\nX", 2},  // the mark ends line 2
      {"A\nB\rC\r\n\x1a\x1a junk", 4},
      {"\x1a" "PRINT 1", 1},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {0, 1, 3}) {
      EXPECT_EQ(ShapeOf(c.text, piece).LineCutByCtrlZ(), c.line)
          << testing::PrintToString(c.text) << " in pieces of " << piece;
    }
  }
}

/// A copy of the given bytes in a spool, for a source kept aside as
/// standard input is.
FormattedCopy Formatted(const std::string& source, const std::string& copy) {
  FormattedCopy formatted;
  formatted.source_spool = std::make_shared<PrivateSpool>();
  formatted.source_spool->Append(source);
  formatted.copy = std::make_shared<PrivateSpool>();
  formatted.copy->Append(copy);
  return formatted;
}

/// Many lines, more than a spool or a chunk holds at once, each of two
/// statements joined by `joint`.
std::string LongProgram(const std::string& line_end, const std::string& joint = ": ") {
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    text.append("PRINT ").append(std::to_string(i)).append(joint).append("X = X + 1");
    text.append(line_end);
  }
  return text;
}

TEST(FormattedCopy, AnyByteOfDifferenceMakesACopyChanged) {
  PosixFileSystem files;
  const std::string source = LongProgram("\n");
  std::string late = source;
  late[source.size() - 3] = 'Y';
  std::string early = source;
  early[70000] = '#';  // past the first chunk
  const std::vector<std::pair<std::string, bool>> copies = {
      {source, false},           {late, true},
      {early, true},             {source + "\n", true},
      {source.substr(1), true},  {source.substr(0, source.size() - 1), true},
      {std::string(), true},
  };
  for (std::size_t i = 0; i < copies.size(); ++i) {
    EXPECT_EQ(CopyDiffers(files, Formatted(source, copies[i].first)), copies[i].second)
        << "copy " << i;
  }
  EXPECT_FALSE(CopyDiffers(files, Formatted("", "")));
  EXPECT_TRUE(CopyDiffers(files, Formatted("", "\n")));
}

}  // namespace
}  // namespace strata
