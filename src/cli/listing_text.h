#pragma once
// The listing of the screen job as text for standard output: UTF-8 with
// the box characters, the emphasised words in ANSI bright white when colour
// is on, or a standalone HTML page in the screen's colours. Both take the
// lines the highlighter shows on the screen (a listing sink), so the text
// is exactly what the screen job shows, without page headers and without
// the 80-column fold.

#include <string>
#include <string_view>

#include "listing/listing_sink.h"

namespace strata {

/// UTF-8 text, one line per screen line.
class TextListing : public ListingSink {
 public:
  explicit TextListing(bool color) : color_(color) {}
  void Put(std::string_view text, bool emphasised) override;
  void EndLine() override;
  /// The text so far, handed over.
  std::string Take();

 private:
  bool color_;
  bool bright_ = false;
  std::string out_;
};

/// The lines of each file in a <pre> of one standalone HTML page.
class HtmlListing : public ListingSink {
 public:
  void Put(std::string_view text, bool emphasised) override;
  void EndLine() override;
  /// Starts the block of one file.
  void BeginFile(std::string_view name);
  void EndFile();
  /// The page so far, handed over; the head before the first part, the end
  /// after the last.
  std::string Take();
  static std::string PageHead();
  static std::string PageEnd();

 private:
  bool bright_ = false;
  std::string out_;
};

/// The UTF-8 text of code page 437 bytes as a listing shows them: every
/// byte as its screen glyph, the tab kept as a tab, the beep dropped.
void AppendListingText(std::string_view cp437, std::string& out);

}  // namespace strata
