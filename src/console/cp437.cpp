/*
 * Translates between code page 437 bytes, Unicode code points and UTF-8 text. One glyph table
 * feeds both directions: the UTF-8 forms of the bytes are built from it at compile time, and a
 * copy sorted by code point, made at first need, answers the reverse lookup. The functions that
 * read UTF-8 share one loop: DecodeUtf8Front judges the front of the text, the caller acts on the
 * kind it reports, then drops the length it gives. That length is at least 1, so malformed input
 * still moves the loop on; the callers differ in what they make of such bytes.
 */
#include "console/cp437.h"

#include "console/byte_scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace strata {
namespace {

// The glyph of every byte, as the PC's character generator draws it.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0-7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 32-39
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 40-47
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 48-55
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 56-63
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 64-71
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 72-79
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 80-87
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 88-95
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 96-103
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 104-111
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 112-119
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 120-127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128-135
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136-143
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144-151
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152-159
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160-167
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168-175
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176-183
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184-191
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192-199
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200-207
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208-215
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216-223
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224-231
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232-239
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240-247
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248-255
};

// Characters that are commonly typed for a glyph the table draws with a
// look-alike: the PC's beta is the German sharp s, its sigma is also the
// summation sign, and so on.
constexpr std::pair<char32_t, uint8_t> kAlternates[] = {
    {0x03B2, 225},  // Greek beta
    {0x2211, 228},  // n-ary summation
    {0x2126, 234},  // ohm sign
    {0x2205, 237},  // empty set
    {0x03D5, 237},  // phi symbol
    {0x2208, 238},  // element of
};

using ReverseTable = std::array<std::pair<char32_t, uint8_t>, 256 + std::size(kAlternates)>;

// Pairs each code point with its byte, sorted by code point because Cp437FromUnicode searches it
// by halves.
ReverseTable BuildReverseTable() {
  ReverseTable table{};
  // Byte 0 is drawn as a blank but the blank itself is byte 32: the
  // character U+0000 stands for byte 0 instead.
  table[0] = {0, 0};
  for (int byte = 1; byte < 256; ++byte) {
    table[byte] = {kGlyphs[byte], static_cast<uint8_t>(byte)};
  }
  std::copy(std::begin(kAlternates), std::end(kAlternates), table.begin() + 256);
  // Stable, so that where a code point appears twice the table's own byte
  // comes before an alternate.
  std::stable_sort(table.begin(), table.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return table;
}

}  // namespace

// Not a full round trip for byte 0: it gives U+0020, which Cp437FromUnicode turns into byte 32.
char32_t Cp437ToUnicode(uint8_t byte) { return kGlyphs[byte]; }

namespace {

// The glyph forms as a constant, so that the tables made from them are
// constants too.
constexpr Cp437Forms kGlyphForms = Cp437Forms::FromGlyphs(kGlyphs);

}  // namespace

constinit const Cp437Forms kCp437Glyphs = kGlyphForms;
// Differs from kCp437Glyphs in two bytes: 7 shows as nothing and 9 stays a real tab instead of
// becoming the glyph U+25CB.
constinit const Cp437Forms kCp437Shown = kGlyphForms.With(7, "").With(9, "\t");

std::string_view Cp437ToUtf8(uint8_t byte) { return kCp437Glyphs.Of(byte); }

// Grows the text by Room, the upper bound for this many bytes, lets Write fill it in place, then
// cuts it back to where Write stopped. The bytes must not be a view into out, since the resize may
// move its storage.
void Cp437Forms::Append(std::string_view bytes, std::string& out) const {
  const std::size_t start = out.size();
  out.resize(start + Room(bytes.size()));
  char* const end = Write(bytes, out.data() + start);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::optional<uint8_t> Cp437FromUnicode(char32_t code_point) {
  // ASCII maps to itself without the table, control codes included: U+0007 gives byte 7, and so
  // does the bullet U+2022 by way of the table.
  if (code_point < 0x80) return static_cast<uint8_t>(code_point);
  static const ReverseTable table = BuildReverseTable();
  // Finds the first entry of equal code points, so the order kept by the stable sort decides which
  // byte wins.
  auto found = std::lower_bound(table.begin(), table.end(), code_point,
                                [](const auto& entry, char32_t cp) { return entry.first < cp; });
  if (found == table.end() || found->first != code_point) return std::nullopt;
  return found->second;
}

// The text must not be empty, since its first byte is read unchecked.
Utf8Front DecodeUtf8Front(std::string_view bytes) {
  using Kind = Utf8Front::Kind;
  const uint8_t lead = static_cast<uint8_t>(bytes.front());
  std::size_t length;
  char32_t code_point;
  // Bytes that fit no branch are continuation bytes (0x80 to 0xBF), 0xC0 and 0xC1, which could
  // only begin overlong forms, and 0xF5 upwards, which would pass U+10FFFF.
  if (lead < 0x80) {
    return {Kind::kCharacter, 1, lead};
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
  } else {
    return {Kind::kInvalid, 1, 0};  // not a lead byte
  }
  for (std::size_t i = 1; i < length; ++i) {
    // The text ends inside a sequence that is sound so far: E2 82 alone gives kIncomplete with
    // length 2.
    if (i == bytes.size()) return {Kind::kIncomplete, i, 0};
    const uint8_t next = static_cast<uint8_t>(bytes[i]);
    // The length leaves out the offending byte, which may begin a character itself: E2 41 is
    // invalid with length 1, and the next call reads 'A'.
    if ((next & 0xC0) != 0x80) return {Kind::kInvalid, i, 0};
    // For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // Indexed by sequence length, the least code point that needs that many bytes. E0 80 80 decodes
  // to 0, below 0x800, and is refused as overlong.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < kSmallest[length] || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return {Kind::kInvalid, length, 0};
  }
  return {Kind::kCharacter, length, code_point};
}

// Each character, and each malformed piece, becomes exactly one byte, so the result is never
// longer than the input and the reserve is enough.
std::string Utf8ToCp437(std::string_view utf8, char missing) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const Utf8Front front = DecodeUtf8Front(utf8);
    std::optional<uint8_t> byte;
    if (front.kind == Utf8Front::Kind::kCharacter) byte = Cp437FromUnicode(front.code_point);
    out.push_back(byte ? static_cast<char>(*byte) : missing);
    utf8.remove_prefix(std::min(front.length, utf8.size()));
  }
  return out;
}

// Expects a valid code point: surrogates and values above U+10FFFF are not checked for. U+2502
// falls in the three-byte branch and gives E2 94 82.
void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendCp437Form(std::string_view utf8, std::string& out) {
  while (!utf8.empty()) {
    const Utf8Front front = DecodeUtf8Front(utf8);
    const std::size_t length = std::min(front.length, utf8.size());
    if (front.kind != Utf8Front::Kind::kCharacter) {
      // Bytes that make no character are code page 437 already (a frame
      // Strata drew beside the text).
      out.append(utf8.substr(0, length));
    } else if (front.code_point < 0x80) {
      out.push_back(static_cast<char>(front.code_point));
    } else {
      const std::optional<uint8_t> byte = Cp437FromUnicode(front.code_point);
      // A glyph whose byte lies below 0x80 becomes '?', because that byte would read as a control
      // code or ASCII: U+263A would give byte 1. U+2502 gives 179 and is kept.
      out.push_back(byte && *byte >= 0x80 ? static_cast<char>(*byte) : '?');
    }
    utf8.remove_prefix(length);
  }
}

// Valid characters beyond ASCII are copied unchanged, even those code page 437 lacks; the forms
// apply only to ASCII and to bytes that make no character.
void AppendUtf8Shown(std::string_view utf8, const Cp437Forms& forms, std::string& out) {
  while (!utf8.empty()) {
    // A stretch of ASCII takes its forms at once.
    const std::size_t ascii = AsciiPrefix(utf8);
    if (ascii > 0) {
      forms.Append(utf8.substr(0, ascii), out);
      utf8.remove_prefix(ascii);
      // The stretch may have used up the text, and DecodeUtf8Front needs at least one byte, so the
      // loop condition is tested again first.
      continue;
    }
    const Utf8Front front = DecodeUtf8Front(utf8);
    const std::size_t length = std::min(front.length, utf8.size());
    if (front.kind == Utf8Front::Kind::kCharacter) {
      out.append(utf8.substr(0, length));
    } else {
      // Malformed bytes are taken as code page 437: with the glyph forms a lone 0xB3 comes out as
      // U+2502.
      forms.Append(utf8.substr(0, length), out);
    }
    utf8.remove_prefix(length);
  }
}

}  // namespace strata
