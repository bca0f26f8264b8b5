#pragma once
// The listing of the screen job as text for standard output: UTF-8 with
// the box characters, the emphasised words in ANSI bold when colour
// is on, or a standalone HTML page in the screen's colours. Both take the
// lines the highlighter shows on the screen (a listing sink), so the text
// is exactly what the screen job shows, without page headers and without
// the 80-column fold.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console/byte_scan.h"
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
  /// Where `bytes` more bytes may be written behind what is gathered;
  /// Used says how many were.
  char* Room(std::size_t bytes) {
    if (bytes > out_.size() - used_) Grow(bytes);
    return out_.data() + used_;
  }
  /// What is gathered ends at `end` now, inside the room just asked for.
  void Used(const char* end) { used_ = static_cast<std::size_t>(end - out_.data()); }
  /// Room for the rest of a line of the listing: `lead` and `piece` bytes
  /// in `forms`, a colour switch of up to four bytes in front of every run
  /// (the runs of a piece lie between ESC pairs of two bytes), one after the
  /// last, the line end, and the 32 bytes a lead line's unit is copied in.
  char* LineRoom(std::size_t lead, std::size_t piece, const Cp437Forms& forms) {
    return Room(forms.Room(lead + piece) + 2 * piece + 48);
  }
  /// Copies a short text known when the program is built to `to` and
  /// returns where it ends.
  template <std::size_t N>
  static char* PutShort(char* to, const char (&text)[N]) {
    static_assert(N >= 1 && N <= 5);
    std::memcpy(to, text, N - 1);
    return to + N - 1;
  }
  /// Writes one line of the listing: the lead line and the screen runs of
  /// the piece (ForEachScreenRun), each behind `switch_to(to, emphasised)`
  /// when it has bytes, then `switch_to(to, false)` and the line end.
  /// `emphasised` is the colour the runs have left, carried from line to
  /// line. Each byte of a code page 437 text (an ASCII byte or a byte of no
  /// character of a UTF-8 one) takes its form in `forms`; `kChanged` holds
  /// every byte that is not its own form there, and ESC.
  template <ByteSet kChanged, typename SwitchTo>
  void PutListingLine(std::string_view lead, std::string_view piece, TextEncoding encoding,
                      const Cp437Forms& forms, bool& emphasised, SwitchTo switch_to);
  /// Writes the gathered text once it fills a block.
  void WriteWhenFull() {
    if (used_ >= kBlockSize) WriteGathered();
  }

 private:
  void WriteGathered();
  void Grow(std::size_t bytes);
  OutputFile& output_;
  // The text gathered is the first used_ bytes; the rest is room.
  std::string out_;
  std::size_t used_ = 0;
  // The form of a unit of the lead line as the listing shows it; `key`
  // holds its five bytes.
  struct UnitForm {
    uint64_t key = ~uint64_t{0};
    char form[32];
    uint8_t length = 0;
  };
  template <ByteSet kChanged>
  static void MakeUnitForm(UnitForm& unit, uint64_t key, const char* bytes,
                           const Cp437Forms& forms);
  // The forms of the lead line's units met so far, at a hash of their bytes
  // (a listing's forms never change).
  std::array<UnitForm, 16> unit_forms_{};
  // The lead line and the piece of a line copied with sixteen zero bytes
  // behind each, so that they may be read sixteen bytes at a time.
  std::string padded_;
};

/// UTF-8 text, one line per screen line.
class TextListing : public ListingSink, public StreamedText {
 public:
  TextListing(bool color, OutputFile& output) : StreamedText(output), color_(color) {}
  void PutLine(std::string_view lead, std::string_view piece, TextEncoding encoding) override;
  /// Before the run of each file.
  void BeginFile() { emphasised_ = false; }

 private:
  /// The text's colour switched to the emphasis or back, at `to`.
  char* Switch(char* to, bool emphasis) {
    if (color_ && emphasis != bright_) {
      to = PutShort(to, emphasis ? "\x1b[1m" : "\x1b[0m");
      bright_ = emphasis;
    }
    return to;
  }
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
  /// The text's colour switched to the emphasis or back, at `to`.
  /// Here, so that it is made part of PutLine: 2.6 % of the HTML listing's
  /// instructions went to its calls.
  char* Switch(char* to, bool emphasis) {
    if (emphasis == bright_) return to;
    to = emphasis ? PutShort(to, "<b>") : PutShort(to, "</b>");
    bright_ = emphasis;
    return to;
  }
  bool emphasised_ = false;
  bool bright_ = false;
};

}  // namespace strata
