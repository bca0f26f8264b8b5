#include "cli/listing_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "console/condition.h"
#include "console/cp437.h"
#include "console/ports.h"
#include "listing/keywords.h"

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

void StreamedText::AddUtf8Shown(std::string_view text, const Cp437Forms& forms) {
  utf8_.clear();
  AppendUtf8Shown(text, forms, utf8_);
  Add(utf8_);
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

template <typename SwitchTo>
void StreamedText::PutListingLine(std::string_view lead, std::string_view piece,
                                  TextEncoding encoding, const Cp437Forms& forms,
                                  bool& emphasised, SwitchTo switch_to) {
  // The line is written into room taken once for all of it.
  char* to = LineRoom(lead.size(), piece.size(), forms);
  if (!lead.empty()) {
    to = switch_to(to, emphasised);
    to = forms.Write(lead, to);
  }
  ForEachScreenRun(piece, [&](const ScreenRun& run) {
    if (run.colour != RunColour::kKeep) emphasised = run.colour == RunColour::kEmphasis;
    if (run.length == 0) return;
    to = switch_to(to, emphasised);
    to = PutShown(to, piece.substr(run.from, run.length), encoding, forms,
                  piece.size() - run.from - run.length);
  });
  to = switch_to(to, false);
  *to++ = '\n';
  Used(to);
  WriteWhenFull();
}

void TextListing::PutLine(std::string_view lead, std::string_view piece, TextEncoding encoding) {
  // Every line ends in the terminal's own colours.
  PutListingLine(lead, piece, encoding, kCp437Shown, emphasised_,
                 [this](char* to, bool emphasis) { return Switch(to, emphasis); });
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
  PutListingLine(lead, piece, encoding, kHtmlShown, emphasised_,
                 [this](char* to, bool emphasis) { return Switch(to, emphasis); });
}

}  // namespace strata
