/*
 * Tests the first byte before scanning for NULs, so the more specific reason wins.
 */
#include "intake/source_check.h"

namespace strata {
namespace {

constexpr unsigned char kFastLoadMark = 0xFC;

}  // namespace

std::string NotTextReason(std::string_view content) {
  // Where char is signed, 0xFC without the cast reads as -4 and never matches.
  if (!content.empty() && static_cast<unsigned char>(content.front()) == kFastLoadMark) {
    return "is a QuickBASIC Fast Load file, not text (save it as text in QuickBASIC)";
  }
  if (content.substr(0, kTextCheckLength).find('\0') != std::string_view::npos) {
    return "has NUL bytes at its start: it is not a text file";
  }
  return "";
}

}  // namespace strata
