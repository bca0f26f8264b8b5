/*
 * Turns a printer's byte stream into sheets of character cells by moving a simulated print head
 * over them. LayOutPrintout decodes control bytes and the two bold escapes and drives the head,
 * which keeps the position, the bold state and the growing list of sheets. PrintedPage's own
 * methods and CharactersPerInch then answer questions about a finished sheet.
 */
#include "console/pdf_pages.h"

#include <algorithm>

namespace strata {
namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kTab = 9;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kBlank = ' ';

/// The print head over the continuous form.
class Printhead {
 public:
  Printhead() { pages_.emplace_back(); }

  void Print(uint8_t byte) {
    // A blank only moves the head, so overprinting a line with spaces keeps what is there, while
    // any other byte replaces the cell.
    if (byte != kBlank) {
      std::vector<PrintedCell>& line = CurrentLine();
      if (line.size() <= static_cast<std::size_t>(column_)) line.resize(column_ + 1);
      line[column_] = PrintedCell{byte, bold_};
      touched_ = true;
    }
    ++column_;
  }

  void CarriageReturn() { column_ = 0; }
  // A column already on a stop moves on to the next one.
  void Tab() { column_ = (column_ / kTabStop + 1) * kTabStop; }
  void SetBold(bool bold) { bold_ = bold; }

  // The column is kept: "AB", a line feed and "C" put C in column 2 of the next line.
  void LineFeed() {
    if (++line_ < kLinesPerSheet) {
      touched_ = true;
      return;
    }
    NextSheet();
    // The paper has only moved on to the top of the next sheet.
    touched_ = false;
  }

  void FormFeed() {
    column_ = 0;
    // Without this, a form feed right after the line feed that filled a sheet would add a blank
    // one.
    if (!touched_) return;
    NextSheet();
    // A form feed always feeds out the sheet it starts, even a blank one.
    touched_ = true;
  }

  std::vector<PrintedPage> TakePages() {
    // Drops the sheet a final form feed opened, but one sheet remains even for empty input.
    if (pages_.size() > 1 && pages_.back().Width() == 0) pages_.pop_back();
    return std::move(pages_);
  }

 private:
  std::vector<PrintedCell>& CurrentLine() {
    auto& lines = pages_.back().lines;
    if (lines.size() <= static_cast<std::size_t>(line_)) lines.resize(line_ + 1);
    return lines[line_];
  }

  void NextSheet() {
    pages_.emplace_back();
    line_ = 0;
  }

  std::vector<PrintedPage> pages_;
  int line_ = 0;
  int column_ = 0;
  bool bold_ = false;
  // Whether anything has happened on the current sheet since the paper
  // reached it; the first sheet counts as reached by a form feed.
  bool touched_ = true;
};

}  // namespace

int PrintedPage::Width() const {
  int width = 0;
  for (const auto& line : lines) {
    auto last = std::find_if(line.rbegin(), line.rend(),
                             [](const PrintedCell& cell) { return cell.byte != kBlank; });
    // The distance from the last non-blank cell to the front is its index plus one, or 0 for a
    // blank line.
    width = std::max(width, static_cast<int>(line.rend() - last));
  }
  return width;
}

const std::vector<PrintedCell>& PrintedPage::Line(int index) const {
  static const std::vector<PrintedCell> kEmpty;
  if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return kEmpty;
  return lines[index];
}

std::vector<PrintedPage> LayOutPrintout(std::string_view bytes) {
  Printhead head;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    switch (byte) {
      case kCarriageReturn:
        head.CarriageReturn();
        break;
      case kLineFeed:
        head.LineFeed();
        break;
      case kFormFeed:
        head.FormFeed();
        break;
      case kTab:
        head.Tab();
        break;
      case kEscape:
        if (i + 1 < bytes.size() && (bytes[i + 1] == 'E' || bytes[i + 1] == 'F')) {
          // The increment consumes the letter, so it is not printed as well.
          head.SetBold(bytes[++i] == 'E');
        } else {
          head.Print(byte);
        }
        break;
      default:
        head.Print(byte);
    }
  }
  return head.TakePages();
}

double CharactersPerInch(const PrintedPage& page) {
  // Narrow sheets stay at 10 per inch; one twice kSheetColumns wide gets 20.
  const int columns = std::max(page.Width(), kSheetColumns);
  return 10.0 * columns / kSheetColumns;
}

}  // namespace strata
