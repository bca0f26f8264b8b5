/*
 * Reads ScreenModel cells, or bytes sent to a printer or file, into strings a test can compare
 * whole. RowText gathers raw code page 437 bytes first and translates them together, and
 * ScreenText is built from its rows. The screen is taken by const reference and stays unchanged.
 */
#include "support/screen_picture.h"

#include <cstdio>
#include <optional>

#include "console/cp437.h"

namespace strata::testing {
namespace {

std::string Hex(uint8_t byte) {
  char buffer[4];
  std::snprintf(buffer, sizeof buffer, "%02X", byte);
  return buffer;
}

}  // namespace

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  // The strata:: prefix is needed: unqualified, the name would find this function itself.
  for (char c : bytes) out += strata::Cp437ToUtf8(static_cast<uint8_t>(c));
  return out;
}

std::vector<std::string> CrLfLinesOf(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string_view::npos;
       start = end + 2) {
    lines.emplace_back(bytes.substr(start, end - start));
  }
  // "A\r\nB" gives "A" and "B<no line end>"; empty input gives no lines, and a lone CR or LF stays
  // inside its piece.
  if (start < bytes.size()) lines.push_back(std::string(bytes.substr(start)) + "<no line end>");
  return lines;
}

std::string RowBytes(const ScreenModel& screen, int row) {
  std::string bytes(ScreenModel::kCols, ' ');
  for (int col = 1; col <= ScreenModel::kCols; ++col) {
    bytes[col - 1] = static_cast<char>(screen.At(row, col).ch);
  }
  return bytes;
}

std::string RowText(const ScreenModel& screen, int row, int first, int last) {
  std::string bytes;
  for (int col = first; col <= last; ++col) bytes += static_cast<char>(screen.At(row, col).ch);
  return Cp437ToUtf8(bytes);
}

std::string ScreenText(const ScreenModel& screen) {
  std::string out;
  for (int row = 1; row <= ScreenModel::kRows; ++row) out += RowText(screen, row) + "\n";
  return out;
}

std::string AttributeRuns(const ScreenModel& screen, int row, int first, int last) {
  std::string out;
  int col = first;
  while (col <= last) {
    const uint8_t attr = screen.At(row, col).attr;
    int count = 0;
    // The first pass always matches, so the outer loop advances; 1B 1B 1F gives "1B*2 1F*1".
    while (col <= last && screen.At(row, col).attr == attr) {
      ++count;
      ++col;
    }
    if (!out.empty()) out += ' ';
    out += Hex(attr) + "*" + std::to_string(count);
  }
  return out;
}

}  // namespace strata::testing
