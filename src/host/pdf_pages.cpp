#include "host/pdf_pages.h"

#include <algorithm>

namespace strata {
namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kTab = 9;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kBlank = ' ';

}  // namespace

int PrintedPage::Width() const {
  int width = 0;
  for (const auto& line : lines) {
    auto last = std::find_if(line.rbegin(), line.rend(),
                             [](const PrintedCell& cell) { return cell.byte != kBlank; });
    width = std::max(width, static_cast<int>(line.rend() - last));
  }
  return width;
}

const std::vector<PrintedCell>& PrintedPage::Line(int index) const {
  static const std::vector<PrintedCell> kEmpty;
  if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return kEmpty;
  return lines[index];
}

void PrintoutLayout::Print(uint8_t byte) {
  if (byte != kBlank) {
    std::vector<PrintedCell>& line = CurrentLine();
    if (line.size() <= static_cast<std::size_t>(column_)) line.resize(column_ + 1);
    line[column_] = PrintedCell{byte, bold_};
    touched_ = true;
  }
  ++column_;
}

void PrintoutLayout::LineFeed() {
  if (++line_ < kLinesPerSheet) {
    touched_ = true;
    return;
  }
  NextSheet();
  // The paper has only moved on to the top of the next sheet.
  touched_ = false;
}

void PrintoutLayout::FormFeed() {
  column_ = 0;
  if (!touched_) return;
  NextSheet();
  // A form feed always feeds out the sheet it starts, even a blank one.
  touched_ = true;
}

std::vector<PrintedCell>& PrintoutLayout::CurrentLine() {
  auto& lines = page_.lines;
  if (lines.size() <= static_cast<std::size_t>(line_)) lines.resize(line_ + 1);
  return lines[line_];
}

void PrintoutLayout::NextSheet() {
  take_(page_);
  ++handed_;
  page_.lines.clear();
  line_ = 0;
}

void PrintoutLayout::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (escape_) {
      escape_ = false;
      if (c == 'E' || c == 'F') {
        bold_ = c == 'E';
        continue;
      }
      Print(kEscape);
    }
    switch (byte) {
      case kCarriageReturn:
        column_ = 0;
        break;
      case kLineFeed:
        LineFeed();
        break;
      case kFormFeed:
        FormFeed();
        break;
      case kTab:
        column_ = (column_ / kTabStop + 1) * kTabStop;
        break;
      case kEscape:
        escape_ = true;
        break;
      default:
        Print(byte);
    }
  }
}

void PrintoutLayout::Finish() {
  if (escape_) Print(kEscape);
  escape_ = false;
  // The bytes always give at least one sheet.
  if (handed_ == 0 || page_.Width() > 0) take_(page_);
}

std::vector<PrintedPage> LayOutPrintout(std::string_view bytes) {
  std::vector<PrintedPage> pages;
  PrintoutLayout layout([&pages](const PrintedPage& page) { pages.push_back(page); });
  layout.Feed(bytes);
  layout.Finish();
  return pages;
}

double CharactersPerInch(const PrintedPage& page) {
  const int columns = std::max(page.Width(), kSheetColumns);
  return 10.0 * columns / kSheetColumns;
}

}  // namespace strata
