#include "console/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace strata {
namespace {

TEST(PlainPrefix, StopsAtTheFirstByteBelow32WhereverItStands) {
  // Bytes from 32 up, those above 127 (box characters) among them, and a
  // control byte at every place of two eight-byte words and the rest.
  const std::string plain = "AB \xC9\xCD\xBB~\x7F" "0123\xFF\x80 z" "xyz";
  EXPECT_EQ(PlainPrefix(plain), plain.size());
  EXPECT_EQ(PlainPrefix(""), 0u);
  for (char control : {'\0', '\t', '\r', '\x1b', '\x1f'}) {
    for (std::size_t at = 0; at < plain.size(); ++at) {
      std::string text = plain;
      text[at] = control;
      EXPECT_EQ(PlainPrefix(text), at) << int(control) << " at " << at;
    }
  }
}

}  // namespace
}  // namespace strata
