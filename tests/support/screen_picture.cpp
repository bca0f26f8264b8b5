#include "support/screen_picture.h"

#include <array>
#include <cstdio>

namespace strata::testing {
namespace {

// The glyph of every code page 437 byte.
constexpr std::array<const char*, 256> kGlyphs = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};

std::string Hex(uint8_t byte) {
  char buffer[4];
  std::snprintf(buffer, sizeof buffer, "%02X", byte);
  return buffer;
}

}  // namespace

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (char c : bytes) out += kGlyphs[static_cast<uint8_t>(c)];
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const uint8_t lead = static_cast<uint8_t>(utf8[i]);
    if (lead < 0x80) {
      out += utf8[i++];
      continue;
    }
    // One UTF-8 character: its lead byte and the continuation bytes.
    std::size_t length = 1;
    while (i + length < utf8.size() && (static_cast<uint8_t>(utf8[i + length]) & 0xC0) == 0x80) {
      ++length;
    }
    const std::string_view glyph = utf8.substr(i, length);
    char byte = '?';
    for (int b = 128; b < 256; ++b) {
      if (glyph == kGlyphs[b]) {
        byte = static_cast<char>(b);
        break;
      }
    }
    out += byte;
    i += length;
  }
  return out;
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

std::string RowAttributes(const ScreenModel& screen, int row, int first, int last) {
  std::string out;
  for (int col = first; col <= last; ++col) out += Hex(screen.At(row, col).attr);
  return out;
}

std::string AttributeRuns(const ScreenModel& screen, int row, int first, int last) {
  std::string out;
  int col = first;
  while (col <= last) {
    const uint8_t attr = screen.At(row, col).attr;
    int count = 0;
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
