#include "cli/listing_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "console/condition.h"
#include "console/cp437.h"
#include "console/ports.h"
#include "console/short_copy.h"
#include "listing/keywords.h"
#include "structure/lead_line.h"

namespace strata {
namespace {

// The bold of emphasised words, and the terminal's own colours: "\x1b[1m"
// and "\x1b[0m".

/// UTF-8 text with the characters HTML gives a meaning escaped.
void AppendEscaped(std::string_view text, std::string& out) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
}

/// The listing's text in HTML: as a listing shows it, with the characters
/// HTML gives a meaning escaped.
const Cp437Forms kHtmlShown = kCp437Shown.With('&', "&amp;")
                                  .With('<', "&lt;")
                                  .With('>', "&gt;")
                                  .With('"', "&quot;");

}  // namespace

void StreamedText::Grow(std::size_t bytes) {
  // At first a block and room for the line that fills it.
  out_.resize(std::max({2 * kBlockSize, 2 * out_.size(), used_ + bytes}));
}

void StreamedText::WriteGathered() {
  if (!output_.first_failure()) {
    try {
      output_.Write(std::string_view(out_.data(), used_));
    } catch (const Failure&) {
      // Kept by the output for Finish.
    }
  }
  used_ = 0;
}

void StreamedText::Finish() {
  WriteGathered();
  if (const std::optional<Failure> failure = output_.first_failure()) throw *failure;
}

namespace {

constexpr char kEscape = 27;

/// The switch of a text without colour: nothing, and the colour not kept.
struct NoSwitch {
  char* operator()(char* to, bool) const { return to; }
};

/// The bytes of a code page 437 text that the listing's text does not show
/// as they are (kCp437Shown), and ESC; the HTML listing's (kHtmlShown).
constexpr ByteSet kTextChanged = ByteSet::Below(32) | ByteSet::High() | ByteSet::Of("\x7f");
constexpr ByteSet kHtmlChanged = kTextChanged | ByteSet::Of("&<>\"");

/// Writes `text` at `to` as the listing shows it and returns where it ends:
/// the bytes outside `kChanged` as they are, the others in their `forms`,
/// except that a UTF-8 text keeps its characters of more than one byte.
/// With `kPairs`, the text is a piece: its ESC pairs are left out and set
/// `emphasised` as ForEachScreenRun reads them, and `switch_to(to,
/// emphasised)` comes behind each pair that a byte follows (the byte behind
/// a pair is always shown; the colour changes nowhere else). Pre: sixteen
/// zero bytes follow the text, and the room at `to` holds sixteen bytes more
/// than the text's forms.
// One pass over a copy of the line, sixteen bytes looked at a step, against
// finding the ESC pairs first and converting each run from the table: list
// 141.4 M -> 131.1 M, list --html 148.9 M -> 141.6 M instructions (callgrind,
// 50,000-line generated program).
template <ByteSet kChanged, bool kPairs, typename SwitchTo>
char* WriteShown(std::string_view text, TextEncoding encoding, const Cp437Forms& forms,
                 bool& emphasised, SwitchTo& switch_to, char* to) {
  const char* at = text.data();
  const char* const end = at + text.size();
  // The bits of the sixteen bytes from `block` on that are in kChanged, and
  // bit 16; looked at again only once the text is read past them, not after
  // every stop: list --html 0.967 / 0.970, list 0.983 of the time (paired
  // cpu medians, 30 pairs, 300,000 lines); 121.6 M -> 124.5 M instructions.
  const char* block = at;
  unsigned changed = ScanBlock<kChanged>(at) | 0x10000U;
  while (at < end) {
    auto offset = static_cast<std::size_t>(at - block);
    if (offset >= 16) {
      block = at;
      offset = 0;
      changed = ScanBlock<kChanged>(at) | 0x10000U;
    }
    // The bytes shown as they are, up to the next one that is not (at the
    // latest the first byte behind the text) or the end of the block.
    const auto plain = static_cast<std::size_t>(std::countr_zero(changed >> offset));
    // Copied even when none is (the room holds sixteen bytes more): list
    // --html 122.7 M -> 122.2 M instructions (callgrind, 50,000 lines).
    std::memcpy(to, at, 16);
    to += plain;
    at += plain;
    if (at == block + 16) continue;
    // An ESC pair, the most of what stops a stretch in a piece, asked for
    // first: list 123.8 M -> 121.3 M, list --html 131.8 M -> 129.4 M
    // instructions (callgrind, 50,000 lines).
    // The byte behind the text is a zero, so an ESC found is inside it: list
    // --html 124.0 M -> 122.7 M instructions (callgrind, 50,000 lines).
    if (kPairs && *at == kEscape) {
      // The byte behind an ESC at the end is a zero.
      if constexpr (!std::is_same_v<SwitchTo, NoSwitch>) {
        const char code = at[1];
        emphasised = code == 'E' || (emphasised && code != 'F');
      }
      at += 2;
      if (at >= end) break;
      // The byte behind a pair is shown, even another ESC.
      to = switch_to(to, emphasised);
      if (*at == kEscape) to = forms.Put(*at++, to);
      continue;
    }
    // The bytes that are not, up to the next one shown as it is.
    while (at < end && byte_scan::In<kChanged>(*at)) {
      if (kPairs && *at == kEscape) break;
      if (encoding == TextEncoding::kUtf8 && static_cast<uint8_t>(*at) >= 0x80) {
        // A character of a UTF-8 text stays as it is; a byte of none takes
        // its form.
        const auto left = static_cast<std::size_t>(end - at);
        const Utf8Front front = DecodeUtf8Front(std::string_view(at, left));
        const std::size_t length = std::min(front.length, left);
        if (front.kind == Utf8Front::Kind::kCharacter) {
          CopyShort(to, at, length);
          to += length;
          at += length;
        } else {
          for (std::size_t i = 0; i < length; ++i) to = forms.Put(*at++, to);
        }
        continue;
      }
      to = forms.Put(*at++, to);
    }
  }
  return to;
}

}  // namespace

// Kept out of PutLine, where it is called a few times a listing: list --html
// 128.7 M -> 127.5 M instructions (callgrind, 50,000 lines).
template <ByteSet kChanged>
[[gnu::noinline]] void StreamedText::MakeUnitForm(UnitForm& unit, uint64_t key,
                                                  const char* bytes, const Cp437Forms& forms) {
  char text[kLeadUnitWidth + 16] = {};
  std::memcpy(text, bytes, kLeadUnitWidth);
  char form[sizeof unit.form + 32];
  bool emphasised = false;
  auto no_switch = [](char* to, bool) { return to; };
  const char* const end = WriteShown<kChanged, false>(std::string_view(text, kLeadUnitWidth),
                                                      TextEncoding::kCp437, forms, emphasised,
                                                      no_switch, form);
  unit.key = key;
  unit.length = static_cast<uint8_t>(end - form);
  std::memcpy(unit.form, form, sizeof unit.form);
}

template <ByteSet kChanged, typename SwitchTo>
void StreamedText::PutListingLine(std::string_view lead, std::string_view piece,
                                  TextEncoding encoding, const Cp437Forms& forms,
                                  bool& emphasised, SwitchTo switch_to) {
  // The line is written into room taken once for all of it.
  char* to = LineRoom(lead.size(), piece.size(), forms);
  // The colour changes only behind an ESC pair; the line shows it from its
  // first byte on, unless that is a pair's. Against the switch asked for in
  // front of every stretch: list --html 129.4 M -> 128.7 M,
  // list --color=always 125.5 M -> 123.7 M (callgrind, 50,000 lines).
  if (!lead.empty() || (!piece.empty() && piece[0] != kEscape)) {
    to = switch_to(to, emphasised);
  }
  // The lead line a unit at a time, each unit's form made once.
  // Against the lead line read like the piece: list 129.1 M -> 126.9 M,
  // list --html 140.2 M -> 135.8 M instructions (callgrind, 50,000 lines).
  std::size_t unit_at = 0;
  for (; lead.size() - unit_at >= kLeadUnitWidth; unit_at += kLeadUnitWidth) {
    uint32_t front;
    std::memcpy(&front, lead.data() + unit_at, sizeof front);
    const uint64_t key = front | uint64_t{static_cast<uint8_t>(lead[unit_at + 4])} << 32;
    UnitForm& unit = unit_forms_[(key * 0x9E37'79B9'7F4A'7C15ULL) >> 60];
    if (unit.key != key) MakeUnitForm<kChanged>(unit, key, lead.data() + unit_at, forms);
    std::memcpy(to, unit.form, sizeof unit.form);
    to += unit.length;
  }
  // The rest of the lead line and the piece are read from a copy with
  // sixteen zero bytes behind each (a byte below 32 is not its own form in
  // any of the listing's forms).
  const std::size_t rest = lead.size() - unit_at;
  const std::size_t piece_at = rest + 16;
  if (padded_.size() < piece_at + piece.size() + 16) {
    padded_.resize(2 * (piece_at + piece.size() + 16));
  }
  char* const padded = padded_.data();
  if (rest > 0) {
    CopyShort(padded, lead.data() + unit_at, rest);
    std::memset(padded + rest, 0, 16);
    to = WriteShown<kChanged, false>(std::string_view(padded, rest), TextEncoding::kCp437, forms,
                                     emphasised, switch_to, to);
  }
  CopyShort(padded + piece_at, piece.data(), piece.size());
  std::memset(padded + piece_at + piece.size(), 0, 16);
  to = WriteShown<kChanged, true>(std::string_view(padded + piece_at, piece.size()), encoding,
                                  forms, emphasised, switch_to, to);
  to = switch_to(to, false);
  *to++ = '\n';
  Used(to);
  WriteWhenFull();
}

void TextListing::PutLine(std::string_view lead, std::string_view piece, TextEncoding encoding) {
  // Every line ends in the terminal's own colours.
  if (color_) {
    PutListingLine<kTextChanged>(lead, piece, encoding, kCp437Shown, emphasised_,
                                 [this](char* to, bool emphasis) { return Switch(to, emphasis); });
  } else {
    // Without colour nothing is switched, and nothing asked: list 125.4 M
    // -> 123.8 M instructions (callgrind, 50,000 lines); the colour not
    // kept, 121.3 M -> 119.3 M.
    PutListingLine<kTextChanged>(lead, piece, encoding, kCp437Shown, emphasised_, NoSwitch{});
  }
}

void HtmlListing::BeginPage() {
  // The screen's colours: light cyan on blue, emphasis bright white.
  Add("<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<title>Strata listing</title>\n"
      "<style>\n"
      "body { margin: 0; background: #0000aa; }\n"
      "pre { margin: 0; padding: 1em; color: #55ffff; background: #0000aa;\n"
      "      font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace;\n"
      "      line-height: 1.15; }\n"
      "h1 { margin: 0; padding: 0.5em 1em 0; color: #ffff55; background: #0000aa;\n"
      "     font: bold 1em \"DejaVu Sans Mono\", monospace; }\n"
      "b { color: #ffffff; font-weight: normal; }\n"
      "</style>\n"
      "</head>\n"
      "<body>\n");
}

void HtmlListing::EndPage() { Add("</body>\n</html>\n"); }

void HtmlListing::BeginFile(std::string_view name) {
  emphasised_ = false;
  Add("<h1>");
  std::string escaped;
  AppendEscaped(name, escaped);
  Add(escaped);
  Add("</h1>\n<pre>");
}

void HtmlListing::EndFile() {
  if (bright_) Add("</b>");
  bright_ = false;
  Add("</pre>\n");
}

void HtmlListing::PutLine(std::string_view lead, std::string_view piece, TextEncoding encoding) {
  PutListingLine<kHtmlChanged>(lead, piece, encoding, kHtmlShown, emphasised_,
                 [this](char* to, bool emphasis) { return Switch(to, emphasis); });
}

}  // namespace strata
