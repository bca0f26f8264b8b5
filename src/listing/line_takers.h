#pragma once
// The takers of the emitter's lines: the screen (with the batch listing's
// sink beside it), the printer and the cleaned copy. The emitter chooses
// them once for a run from the modes; each knows only its own device.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/printer_line.h"
#include "console/text_encoding.h"
#include "listing/listing_sink.h"

namespace strata {

/// The screen and the batch listing's sink: the lead line and a piece in
/// the colours the highlighter gave its runs. A screen nobody sees is not
/// drawn on; its cursor still moves on by the line.
class ScreenTaker {
 public:
  ScreenTaker(Console& console, ListingSink* sink);

  /// Whether anything is drawn at all: a display shows the screen, or a
  /// sink takes the listing.
  bool draws() const { return draws_; }
  /// Whether a display shows the screen.
  bool on_screen() const { return on_screen_; }

  /// The lead line (code page 437) and the piece `text` as KEYWORDS rebuilt
  /// it, on the screen as its runs say (ForEachScreenRun), to the sink
  /// whole, the source's own text in `text_encoding`; then the end of the
  /// line. Pre: draws().
  void Take(std::string_view lead, std::string_view text, TextEncoding text_encoding) {
    // A screen nobody sees hands the line to the sink here, without a call:
    // list --html 126.4 M -> 124.0 M instructions (callgrind, 50,000 lines).
    if (on_screen_) return TakeShown(lead, text, text_encoding);
    console_.EndLine();
    sink_->PutLine(lead, text, text_encoding);
  }
  /// A line of the page's frame or fill behind OldLeadLine, which the sink
  /// does not take.
  void TakeFrame(std::string_view old_lead, std::string_view line);
  /// A line with nothing drawn: the cursor moves on.
  void MoveOn() { console_.EndLine(); }
  /// That many lines with nothing drawn.
  void MoveOn(int lines) { console_.EndLines(lines); }

 private:
  /// Take on a screen a display shows.
  void TakeShown(std::string_view lead, std::string_view text, TextEncoding text_encoding);

  Console& console_;
  ListingSink* sink_;
  bool on_screen_;
  bool draws_;
  // The attributes of the emphasis and listing colours.
  uint8_t emphasis_;
  uint8_t listing_;
};

/// The printer, which takes code page 437: a UTF-8 source is printed in
/// that form of its characters.
class PrinterTaker {
 public:
  PrinterTaker(Console& console, TextEncoding source_encoding)
      : console_(console), source_encoding_(source_encoding) {}

  /// The lead line and a piece; `made_line` when Strata made it of its own
  /// characters (code page 437 whatever the source's encoding).
  void Take(std::string_view lead, std::string_view text, bool made_line) {
    if (source_encoding_ == TextEncoding::kUtf8 && !made_line) return TakeInCp437(lead, text);
    console_.printer().ListingLine(lead, text);
  }
  /// A line of the page's frame or fill behind OldLeadLine.
  void TakeFrame(std::string_view old_lead, std::string_view line) {
    console_.printer().ListingLine(old_lead, line);
  }

 private:
  void TakeInCp437(std::string_view lead, std::string_view text);

  Console& console_;
  TextEncoding source_encoding_;
  /// The code page 437 form of a piece of a UTF-8 source.
  std::string cp437_;
};

/// The cleaned copy (file 2). Its lines have no blanks at their ends,
/// except those of a string left open there, which belong to the program.
class CopyTaker {
 public:
  explicit CopyTaker(Console& console) : console_(console) {}

  /// A line as the pieces of a listing line made it: `made` behind the
  /// blanks of `lead`.
  void TakeMade(std::string_view lead, std::string_view made);
  /// `kept`, trimmed already, behind `blanks` blanks: the way in of a line
  /// that only the copy takes.
  void TakeKept(std::size_t blanks, std::string_view kept) {
    // A line of blanks alone loses them all, those of the lead line too.
    if (blanks + kept.size() > kEditorLineLimit) return TakeNarrowed(blanks, kept);
    console_.WriteIndentedLine(kCopyFile, kept.empty() ? 0 : blanks, kept);
  }
  /// Lines made already, each with its line end; false, with nothing
  /// written, when the copy's buffer cannot take them as they are.
  bool TakeMadeLines(std::string_view lines) { return console_.WriteMadeLines(kCopyFile, lines); }

 private:
  static constexpr int kCopyFile = 2;
  /// QuickBASIC's editor loads lines of at most this many characters.
  static constexpr std::size_t kEditorLineLimit = 255;
  /// A line the indentation would push past what the editor loads.
  void TakeNarrowed(std::size_t blanks, std::string_view kept);

  Console& console_;
  /// The line being written, its buffer used again from line to line.
  std::string line_;
};

}  // namespace strata
