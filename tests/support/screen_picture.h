#pragma once
// Readable pictures of the screen model for tests: the characters of a row
// or a region as UTF-8 (code page 437 glyphs mapped to Unicode), and the
// attribute bytes as hex pairs or as runs, so that a test compares whole
// rows or regions and a failure shows what the screen really holds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/screen_model.h"

namespace strata::testing {

/// The UTF-8 form of code page 437 bytes as the screen draws them: every
/// byte becomes its glyph (byte 0 a blank, bytes 1-31 and 127 the PC's
/// symbols, so ESC shows as "←").
std::string Cp437ToUtf8(std::string_view bytes);

/// Printer or file bytes cut at every CR LF; a last piece without its line
/// end comes out with "<no line end>" after it, so a comparison shows it.
std::vector<std::string> CrLfLinesOf(std::string_view bytes);

/// The code page 437 bytes of a UTF-8 text, for expected texts written
/// readably ("╔═══>" gives C9 CD CD CD 3E, "║    " BA and four blanks).
inline std::string Cp(std::string_view utf8) { return Utf8ToCp437(utf8); }
/// n copies of a text.
inline std::string Times(int n, std::string_view unit) {
  std::string out;
  for (int i = 0; i < n; ++i) out.append(unit);
  return out;
}

/// The characters of columns first to last (1-80) of a row (1-25) as UTF-8,
/// trailing blanks kept.
std::string RowText(const ScreenModel& screen, int row, int first = 1, int last = 80);
/// The character bytes of one row, all 80 of them, untranslated.
std::string RowBytes(const ScreenModel& screen, int row);

/// All 25 rows, each followed by '\n'.
std::string ScreenText(const ScreenModel& screen);

/// The attribute bytes of columns first to last of a row as runs of equal
/// bytes, "attr*count" separated by blanks ("1B*5 1F*6 1B*69").
std::string AttributeRuns(const ScreenModel& screen, int row, int first = 1, int last = 80);

}  // namespace strata::testing
