#pragma once
// Code page 437, the character set of the PC's text screen: the glyph of
// each of the 256 bytes as Unicode, and the way back from a Unicode
// character to its byte. Used only at the terminal; printer and file bytes
// are never translated.

#include <cstdint>
#include <optional>
#include <string_view>

namespace strata {

/// The Unicode code point drawn for a screen byte. Byte 0 is a blank;
/// bytes 1-31 and 127 are the PC's symbol glyphs (smiley, card suits,
/// arrows, the house).
char32_t Cp437ToUnicode(uint8_t byte);

/// The UTF-8 form of the glyph of a screen byte (1 to 3 bytes, static).
std::string_view Cp437ToUtf8(uint8_t byte);

/// The screen byte whose glyph is the code point, or nothing when code
/// page 437 has none. ASCII maps to itself; U+0000 to byte 0.
std::optional<uint8_t> Cp437FromUnicode(char32_t code_point);

/// Appends the UTF-8 encoding of a code point (up to U+10FFFF).
void AppendUtf8(char32_t code_point, std::string& out);

}  // namespace strata
