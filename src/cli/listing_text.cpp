#include "cli/listing_text.h"

#include <cstdint>
#include <utility>

#include "console/condition.h"
#include "console/cp437.h"
#include "console/ports.h"

namespace strata {
namespace {

constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kColorOff = "\x1b[0m";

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

/// The characters of a run, escaped for HTML.
void AppendHtmlText(std::string_view run, TextEncoding encoding, std::string& out) {
  std::string text;
  AppendListingText(run, encoding, text);
  AppendEscaped(text, out);
}

}  // namespace

void AppendListingText(std::string_view text, TextEncoding encoding, std::string& out) {
  if (encoding == TextEncoding::kUtf8) return AppendUtf8Shown(text, out);
  AppendCp437Shown(text, out);
}

void StreamedText::WriteGathered() {
  if (!output_.first_failure()) {
    try {
      output_.Write(out_);
    } catch (const Failure&) {
      // Kept by the output for Finish.
    }
  }
  out_.clear();
}

void StreamedText::Finish() {
  WriteGathered();
  if (const std::optional<Failure> failure = output_.first_failure()) throw *failure;
}

void TextListing::Put(std::string_view text, bool emphasised, TextEncoding encoding) {
  if (text.empty()) return;
  if (color_ && emphasised != bright_) {
    out_.append(emphasised ? kBold : kColorOff);
    bright_ = emphasised;
  }
  AppendListingText(text, encoding, out_);
}

void TextListing::EndLine() {
  // Every line ends in the terminal's own colours.
  if (bright_) out_.append(kColorOff);
  bright_ = false;
  out_.push_back('\n');
  WriteWhenFull();
}

void HtmlListing::BeginPage() {
  // The screen's colours: light cyan on blue, emphasis bright white.
  out_ += "<!DOCTYPE html>\n"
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
         "<body>\n";
}

void HtmlListing::EndPage() { out_ += "</body>\n</html>\n"; }

void HtmlListing::BeginFile(std::string_view name) {
  out_ += "<h1>";
  AppendEscaped(name, out_);
  out_ += "</h1>\n<pre>";
}

void HtmlListing::EndFile() {
  if (bright_) out_ += "</b>";
  bright_ = false;
  out_ += "</pre>\n";
}

void HtmlListing::Put(std::string_view text, bool emphasised, TextEncoding encoding) {
  if (text.empty()) return;
  if (emphasised != bright_) {
    out_ += emphasised ? "<b>" : "</b>";
    bright_ = emphasised;
  }
  AppendHtmlText(text, encoding, out_);
}

void HtmlListing::EndLine() {
  if (bright_) out_ += "</b>";
  bright_ = false;
  out_.push_back('\n');
  WriteWhenFull();
}

}  // namespace strata
