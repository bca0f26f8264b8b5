#include "intake/source_check.h"

#include <gtest/gtest.h>

#include <string>

namespace strata {
namespace {

TEST(NotTextReasonTest, RefusesFastLoadFilesAndNulBytesAtTheStart) {
  struct Case {
    std::string content;
    bool refused;
  };
  const Case cases[] = {
      {"PRINT 1\r\n", false},
      {"", false},
      // Code page 437 text and a Ctrl-Z at the end are text.
      {"' \xC9\xCD\xBB\r\nPRINT \"\x82\"\r\n\x1a", false},
      // A Fast Load file begins with 0xFC.
      {std::string("\xFC\x00\x01PRINT", 8), true},
      {"\xFC", true},
      // NUL bytes at the start (a UTF-16 file, a binary).
      {std::string("P\0R\0I\0N\0T\0", 10), true},
      {std::string(127, 'A') + '\0', true},
      // A NUL far into a text file is only dropped when the line is read.
      {std::string(128, 'A') + '\0', false},
      // 0xFC later in a file is a code page 437 character.
      {"PRINT \"\xFC\"\r\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!NotTextReason(c.content).empty(), c.refused) << c.content;
  }
  EXPECT_EQ(NotTextReason("\xFC"),
            "is a QuickBASIC Fast Load file, not text (save it as text in QuickBASIC)");
}

}  // namespace
}  // namespace strata
