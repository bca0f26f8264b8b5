#pragma once
// Code page 437, the character set of the PC's text screen: the glyph of
// each of the 256 bytes as Unicode, and the way back from a Unicode
// character to its byte. Used at the terminal, and where a source written
// in UTF-8 meets the PC's devices (a listing, a printout, a cleaned copy's
// comment boxes); the bytes of a code page 437 source are never translated.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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

/// The first UTF-8 character of some bytes.
struct Utf8Front {
  enum class Kind {
    kCharacter,   // length bytes make code_point
    kIncomplete,  // the bytes end inside the character
    kInvalid,     // the first length bytes make no character
  };
  Kind kind;
  std::size_t length;
  char32_t code_point;
};

/// Pre: bytes is not empty. Decodes the character at its front. Overlong
/// forms, surrogates and code points past U+10FFFF are invalid as a whole;
/// a byte that cannot start a character is invalid alone, and so is a
/// sequence cut short by a byte that cannot continue it (up to that byte).
Utf8Front DecodeUtf8Front(std::string_view bytes);

/// The screen bytes of a UTF-8 text: every character becomes the byte whose
/// glyph it is; one the code page lacks, or a malformed sequence, becomes
/// `missing`.
std::string Utf8ToCp437(std::string_view utf8, char missing = '?');

/// Appends the code page 437 form of a UTF-8 text for a device that takes
/// that code page (the printer): every character becomes its byte, ASCII
/// stays as it is; a character the code page lacks, or one whose byte is a
/// control byte there (a character must not become a printer's code),
/// becomes "?". Bytes that make no character stay as they are: they are
/// code page 437 (a frame Strata drew beside the text).
void AppendCp437Form(std::string_view utf8, std::string& out);

/// Appends code page 437 bytes as a listing shows them: every byte as its
/// screen glyph in UTF-8, the tab kept as a tab, the beep dropped.
void AppendCp437Shown(std::string_view cp437, std::string& out);

/// Appends a UTF-8 text of a source as a listing shows it: its characters
/// as they are, the tab kept, the beep dropped, another control byte (or a
/// byte of a malformed sequence) as its screen glyph.
void AppendUtf8Shown(std::string_view utf8, std::string& out);

}  // namespace strata
