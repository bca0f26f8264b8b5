#pragma once
// What the line emitter keeps between lines.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/condition.h"
#include "console/text_encoding.h"
#include "listing/keywords.h"

namespace strata {

struct EmitterState {
  /// Lines used on the current page; 1 means no header printed yet.
  int16_t LineNumber = 1;
  /// The number the next page header prints. It counts on past 32767, so
  /// that a long listing keeps its pages.
  int32_t PageNumber = 1;
  /// 0 while the first piece of a line is emitted, 1 after.
  int16_t ContinuationFlag = 0;
  /// The first failure while a line of the cleaned copy was made or
  /// written in this run: the copy is then incomplete and is not saved.
  std::optional<Failure> clean_copy_failure;
  /// What KEYWORDS makes of a piece for the screen, and its buffer.
  HighlightedPiece highlighted;
  /// A piece being shown, before it becomes PreviousLine; the buffer of the
  /// piece before it is used again for the next.
  std::string shown_piece;
  /// A frame of the page header: the width it was made for (-1 before
  /// the first), its top and bottom lines and its middle line without the
  /// title; the middle with the title is made in `middle`.
  struct HeaderFrame {
    int width = -1;
    std::string top;
    std::string blank_middle;
    std::string bottom;
    std::string middle;
  };
  /// The frames drawn so far, one for each width a header takes behind
  /// the lead line (1 to 78; every width below 2 has an empty frame and
  /// shares the first), so that each is made once however often the lead
  /// line's depth changes from page to page.
  std::array<HeaderFrame, 79> header_frames;
  /// The title of the page header being printed.
  std::string header_title;
  /// Pages counted as on paper also without the printer: every piece of a
  /// cut line is a line of its page, so that the pages (and the index's page
  /// numbers) are those of the printout.
  bool printout_pages = false;
  /// The source's encoding: its text is shown in it (to the sink) and
  /// printed in its code page 437 form.
  TextEncoding source_encoding = TextEncoding::kCp437;
  /// True while a line Strata made of its own characters (a procedure
  /// box) is emitted: its bytes are code page 437 whatever the source's.
  bool made_line = false;
};

}  // namespace strata
