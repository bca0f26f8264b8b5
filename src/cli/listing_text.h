#pragma once
// The listing of the screen job as text for standard output: UTF-8 with
// the box characters, the emphasised words in ANSI bold when colour
// is on, or a standalone HTML page in the screen's colours. Both take the
// lines the highlighter shows on the screen (a listing sink), so the text
// is exactly what the screen job shows, without page headers and without
// the 80-column fold.

#include <cstddef>
#include <string>
#include <string_view>

#include "listing/listing_sink.h"

namespace strata {

class OutputFile;

/// Text written to an output in blocks as it is made, so that what is held
/// does not grow with the listing. A write that fails inside a run (where
/// the statement trap would swallow it) is kept, nothing more is written,
/// and Finish raises it.
class StreamedText {
 public:
  /// The bytes gathered before they are written.
  static constexpr std::size_t kBlockSize = 64 * 1024;

  explicit StreamedText(OutputFile& output) : output_(output) {}
  /// Writes what is gathered; raises the first failure of a write.
  void Finish();

 protected:
  std::string out_;
  /// Writes the gathered text once it fills a block.
  void WriteWhenFull() {
    if (out_.size() >= kBlockSize) WriteGathered();
  }

 private:
  void WriteGathered();
  OutputFile& output_;
};

/// UTF-8 text, one line per screen line.
class TextListing : public ListingSink, public StreamedText {
 public:
  TextListing(bool color, OutputFile& output) : StreamedText(output), color_(color) {}
  void Put(std::string_view text, bool emphasised, TextEncoding encoding) override;
  void EndLine() override;

 private:
  bool color_;
  bool bright_ = false;
};

/// The lines of each file in a <pre> of one standalone HTML page.
class HtmlListing : public ListingSink, public StreamedText {
 public:
  explicit HtmlListing(OutputFile& output) : StreamedText(output) {}
  void Put(std::string_view text, bool emphasised, TextEncoding encoding) override;
  void EndLine() override;
  /// The head of the page, before the first file.
  void BeginPage();
  /// Starts the block of one file.
  void BeginFile(std::string_view name);
  void EndFile();
  /// The end of the page, after the last file.
  void EndPage();

 private:
  bool bright_ = false;
};

/// The UTF-8 text of a run as a listing shows it: code page 437 bytes each
/// as its screen glyph, the tab kept as a tab, the beep dropped; a UTF-8
/// source's characters as they are.
void AppendListingText(std::string_view text, TextEncoding encoding, std::string& out);

}  // namespace strata
