#pragma once
// Code page 437, the character set of the PC's text screen: the glyph of
// each of the 256 bytes as Unicode, and the way back from a Unicode
// character to its byte. Used at the terminal, and where a source written
// in UTF-8 meets the PC's devices (a listing, a printout, a cleaned copy's
// comment boxes); the bytes of a code page 437 source are never translated.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

/// What each of the 256 bytes of a code page 437 text becomes in a text made
/// from it: its glyph in UTF-8, or a form of up to seven bytes chosen in its
/// place (a tab kept, a character escaped for markup). A text goes through
/// the table a run of bytes at a time.
class Cp437Forms {
 public:
  static constexpr std::size_t kLongestForm = 7;

  /// Every byte as the UTF-8 form of its code point in `glyphs`; each must
  /// lie below U+10000.
  static constexpr Cp437Forms FromGlyphs(const std::array<char32_t, 256>& glyphs);
  /// These forms with the one of `byte` replaced (at most kLongestForm bytes).
  constexpr Cp437Forms With(uint8_t byte, std::string_view form) const;
  /// The form of one byte.
  constexpr std::string_view Of(uint8_t byte) const {
    return std::string_view(forms_[byte].bytes, forms_[byte].length);
  }
  /// The most bytes that Write may store for `count` bytes.
  constexpr std::size_t Room(std::size_t count) const { return count * longest_ + sizeof(Form); }
  /// Pre: Room(bytes.size()) bytes from `to` on may be written. Writes the
  /// forms of the bytes one after the other from `to` on and returns where
  /// they end.
  char* Write(std::string_view bytes, char* to) const;
  /// Writes the form of one byte at `to` (Room(1) bytes) and returns where
  /// it ends.
  char* Put(char byte, char* to) const {
    // The entry is copied whole; what follows its form is overwritten by
    // the next one.
    const Form& form = forms_[static_cast<uint8_t>(byte)];
    std::memcpy(to, &form, sizeof form);
    return to + form.length;
  }
  /// Appends the forms of the bytes one after the other.
  void Append(std::string_view bytes, std::string& out) const;

 private:
  struct Form {
    char bytes[kLongestForm] = {};
    uint8_t length = 0;
  };
  static_assert(sizeof(Form) == 8);

  std::array<Form, 256> forms_{};
  // The printable ASCII bytes (32 to 126) that are not their own form. While
  // there are at most four, eight bytes in a row that are printable ASCII
  // and none of these are copied as they stand.
  std::array<uint8_t, 4> changed_ascii_{};
  std::size_t changed_ascii_count_ = 0;
  // The longest form in the table.
  std::size_t longest_ = 1;
};

constexpr Cp437Forms Cp437Forms::FromGlyphs(const std::array<char32_t, 256>& glyphs) {
  Cp437Forms forms;
  for (std::size_t byte = 0; byte < 256; ++byte) {
    const char32_t cp = glyphs[byte];
    Form& form = forms.forms_[byte];
    if (cp < 0x80) {
      form.bytes[0] = static_cast<char>(cp);
      form.length = 1;
      if (byte >= 32 && byte <= 126 && cp != byte) {
        forms.changed_ascii_[forms.changed_ascii_count_ % 4] = static_cast<uint8_t>(byte);
        ++forms.changed_ascii_count_;
      }
    } else if (cp < 0x800) {
      form.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
      form.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
      form.length = 2;
    } else {
      form.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
      form.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      form.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
      form.length = 3;
    }
    if (form.length > forms.longest_) forms.longest_ = form.length;
  }
  return forms;
}

constexpr Cp437Forms Cp437Forms::With(uint8_t byte, std::string_view form) const {
  Cp437Forms forms = *this;
  Form& replaced = forms.forms_[byte];
  replaced = Form{};
  const std::size_t length = form.size() < kLongestForm ? form.size() : kLongestForm;
  for (std::size_t i = 0; i < length; ++i) replaced.bytes[i] = form[i];
  replaced.length = static_cast<uint8_t>(length);
  if (length > forms.longest_) forms.longest_ = length;
  const bool own = length == 1 && static_cast<uint8_t>(form[0]) == byte;
  if (byte >= 32 && byte <= 126 && !own) {
    forms.changed_ascii_[forms.changed_ascii_count_ % 4] = byte;
    ++forms.changed_ascii_count_;
  }
  return forms;
}

namespace cp437_detail {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = kOnes << 7;

/// Non-zero when one of the eight bytes of the word lies outside 32 to 126.
constexpr uint64_t OutsidePrintableAscii(uint64_t word) {
  return (((word - kOnes * 32) & ~word) | (word + kOnes) | word) & kHighBits;
}

/// Non-zero when one of the eight bytes of the word is `byte`.
constexpr uint64_t HasByte(uint64_t word, uint8_t byte) {
  const uint64_t other = word ^ (kOnes * byte);
  return (other - kOnes) & ~other & kHighBits;
}

}  // namespace cp437_detail

inline char* Cp437Forms::Write(std::string_view bytes, char* to) const {
  const char* from = bytes.data();
  const char* const end = from + bytes.size();
  const bool copy_plain = changed_ascii_count_ <= changed_ascii_.size();
  while (end - from >= 8) {
    uint64_t word;
    std::memcpy(&word, from, sizeof word);
    bool plain = copy_plain && cp437_detail::OutsidePrintableAscii(word) == 0;
    for (std::size_t k = 0; plain && k < changed_ascii_count_; ++k) {
      plain = cp437_detail::HasByte(word, changed_ascii_[k]) == 0;
    }
    if (plain) {
      // Printable ASCII that is its own form: eight bytes copied at once.
      std::memcpy(to, from, sizeof word);
      to += sizeof word;
    } else {
      for (int k = 0; k < 8; ++k) to = Put(from[k], to);
    }
    from += sizeof word;
  }
  while (from < end) to = Put(*from++, to);
  return to;
}

/// Every byte as its screen glyph in UTF-8 (Cp437ToUtf8).
extern const Cp437Forms kCp437Glyphs;
/// The bytes as a listing shows them (AppendCp437Shown).
extern const Cp437Forms kCp437Shown;

/// Appends code page 437 bytes as a listing shows them: every byte as its
/// screen glyph in UTF-8, the tab kept as a tab, the beep dropped.
inline void AppendCp437Shown(std::string_view cp437, std::string& out) {
  kCp437Shown.Append(cp437, out);
}

/// Appends a UTF-8 text of a source as a listing shows it: its characters
/// as they are, the tab kept, the beep dropped, another control byte (or a
/// byte of a malformed sequence) as its screen glyph. With `forms`, an
/// ASCII byte or a byte that makes no character takes its form there
/// (kCp437Shown gives the text above).
void AppendUtf8Shown(std::string_view utf8, const Cp437Forms& forms, std::string& out);
inline void AppendUtf8Shown(std::string_view utf8, std::string& out) {
  AppendUtf8Shown(utf8, kCp437Shown, out);
}

}  // namespace strata
