#include "listing/line_takers.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "basic/words.h"
#include "console/byte_scan.h"
#include "console/color_pairs.h"
#include "console/emphasis_runs.h"
#include "console/cp437.h"
#include "console/text_rules.h"
#include "listing/listing_sink.h"

namespace strata {
ScreenTaker::ScreenTaker(Console& console, ListingSink* sink)
    : console_(console),
      sink_(sink),
      on_screen_(console.ScreenShown()),
      draws_(sink != nullptr || on_screen_),
      emphasis_(ScreenModel::Attribute(kEmphasisColor.foreground, kEmphasisColor.background)),
      listing_(ScreenModel::Attribute(kListingColor.foreground, kListingColor.background)) {}

void ScreenTaker::TakeShown(std::string_view lead, std::string_view text,
                            TextEncoding text_encoding) {
  // A line that fills a blank row from its first column stays a line until
  // the row is looked at (ScreenModel::PutListingLine); the others, and
  // those of a screen that is written otherwise, are drawn run by run. The
  // menu's screen job: 212 M to 151 M instructions (bench ScreenJob), 2.14
  // to 1.55 times the print job's time (ScreenJobAgainstPrint).
  if (!console_.screen().PutListingLine(lead, text, emphasis_, listing_)) {
    console_.PutText(lead);
    ForEachScreenRun(text, [this, text](const ScreenRun& run) {
      if (run.colour == RunColour::kEmphasis) console_.SetColor(kEmphasisColor);
      if (run.colour == RunColour::kListing) console_.SetColor(kListingColor);
      if (run.length > 0) console_.PutText(text.substr(run.from, run.length));
    });
  }
  console_.EndLine();
  if (sink_ != nullptr) sink_->PutLine(lead, text, text_encoding);
}

void ScreenTaker::TakeFrame(std::string_view old_lead, std::string_view line) {
  // A screen nobody sees only moves on by the line. A frame line with no
  // byte below 32 reads the same as a listing line: it goes in as one.
  if (on_screen_ && (PlainPrefix(line) != line.size() ||
                     !console_.screen().PutListingLine(old_lead, line, emphasis_, listing_))) {
    console_.PutText(old_lead);
    console_.PutText(line);
  }
  console_.EndLine();
}

void PrinterTaker::TakeInCp437(std::string_view lead, std::string_view text) {
  cp437_.clear();
  AppendCp437Form(text, cp437_);
  console_.printer().ListingLine(lead, cp437_);
}

void CopyTaker::TakeMade(std::string_view lead, std::string_view made) {
  if (!made.empty() && made.back() != ' ' && lead.size() + made.size() <= kEditorLineLimit) {
    // A line that ends in no blank has nothing to trim: it goes to the copy
    // as it stands, behind the blanks of the lead line.
    console_.WriteLine(kCopyFile, lead, made);
    return;
  }
  line_.assign(lead);
  line_.append(made);
  CheckLength(line_);
  const std::string_view kept = TrimEndOutsideString(line_);
  if (kept.size() > kEditorLineLimit) {
    TakeNarrowed(0, kept);
  } else {
    console_.WriteLine(kCopyFile, kept);
  }
}

// A line the indentation would push past what the editor loads gets only as
// much indentation as fits, down to none.
void CopyTaker::TakeNarrowed(std::size_t blanks, std::string_view kept) {
  const std::size_t own = LeadingBlanks(kept);
  const std::string_view text = kept.substr(own);
  const std::size_t room = text.size() < kEditorLineLimit ? kEditorLineLimit - text.size() : 0;
  console_.WriteIndentedLine(kCopyFile, text.empty() ? 0 : std::min(blanks + own, room), text);
}

}  // namespace strata
