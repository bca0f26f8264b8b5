#pragma once
// The listing of the screen job as text for standard output: UTF-8 with
// the box characters, the emphasised words in ANSI bold when colour
// is on, or a standalone HTML page in the screen's colours. Both take the
// lines the highlighter shows on the screen (a listing sink), so the text
// is exactly what the screen job shows, without page headers and without
// the 80-column fold.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "console/cp437.h"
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
  /// Appends text to what is gathered.
  void Add(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    used_ += text.size();
  }
  /// Add of a short text known when the program is built: copied without a
  /// call.
  template <std::size_t N>
  void AddShort(const char (&text)[N]) {
    static_assert(N >= 1 && N <= 9);
    std::memcpy(Room(N - 1), text, N - 1);
    used_ += N - 1;
  }
  void Add(char c) {
    *Room(1) = c;
    ++used_;
  }
  /// Where `bytes` more bytes may be written behind what is gathered;
  /// Used says how many were.
  char* Room(std::size_t bytes) {
    if (bytes > out_.size() - used_) Grow(bytes);
    return out_.data() + used_;
  }
  /// What is gathered ends at `end` now, inside the room just asked for.
  void Used(const char* end) { used_ = static_cast<std::size_t>(end - out_.data()); }
  /// Appends a run of the listing as it shows, each byte of a code page
  /// 437 text (an ASCII byte or a byte of no character of a UTF-8 one) in
  /// its form in `forms`.
  void AddShown(std::string_view text, TextEncoding encoding, const Cp437Forms& forms) {
    if (encoding == TextEncoding::kUtf8) return AddUtf8Shown(text, forms);
    Used(forms.Write(text, Room(forms.Room(text.size()))));
  }
  /// Writes the gathered text once it fills a block.
  void WriteWhenFull() {
    if (used_ >= kBlockSize) WriteGathered();
  }

 private:
  void WriteGathered();
  void Grow(std::size_t bytes);
  void AddUtf8Shown(std::string_view text, const Cp437Forms& forms);
  OutputFile& output_;
  // The text gathered is the first used_ bytes; the rest is room.
  std::string out_;
  std::size_t used_ = 0;
  // The shown form of a run of a UTF-8 text, made before it is added.
  std::string utf8_;
};

/// UTF-8 text, one line per screen line.
class TextListing : public ListingSink, public StreamedText {
 public:
  TextListing(bool color, OutputFile& output) : StreamedText(output), color_(color) {}
  void PutLine(std::string_view lead, std::string_view piece, TextEncoding encoding) override;
  /// Before the run of each file.
  void BeginFile() { emphasised_ = false; }

 private:
  /// The text's colour switched to the one the runs have left.
  void Switch();
  bool color_;
  // The colour the runs have left, and the one the text is in.
  bool emphasised_ = false;
  bool bright_ = false;
};

/// The lines of each file in a <pre> of one standalone HTML page.
class HtmlListing : public ListingSink, public StreamedText {
 public:
  explicit HtmlListing(OutputFile& output) : StreamedText(output) {}
  void PutLine(std::string_view lead, std::string_view piece, TextEncoding encoding) override;
  /// The head of the page, before the first file.
  void BeginPage();
  /// Starts the block of one file, before its run.
  void BeginFile(std::string_view name);
  void EndFile();
  /// The end of the page, after the last file.
  void EndPage();

 private:
  /// The text's colour switched to the one the runs have left. Here, so
  /// that it is made part of PutLine: 2.6 % of the HTML listing's
  /// instructions went to its calls.
  void Switch() {
    if (emphasised_ == bright_) return;
    if (emphasised_) {
      AddShort("<b>");
    } else {
      AddShort("</b>");
    }
    bright_ = emphasised_;
  }
  bool emphasised_ = false;
  bool bright_ = false;
};

}  // namespace strata
