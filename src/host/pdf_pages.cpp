#include "host/pdf_pages.h"

#include <algorithm>
#include <utility>

namespace strata {
namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kTab = 9;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kBlank = ' ';
// ESC with any letter but E and F prints as a glyph.
constexpr char kEscapeGlyph[] = {static_cast<char>(kEscape)};

/// CR, LF, FF, HT and ESC: every other byte prints a glyph.
constexpr bool IsPrinterCode(uint8_t byte) {
  return byte < 32 && ((1u << byte) & ((1u << kCarriageReturn) | (1u << kLineFeed) |
                                       (1u << kFormFeed) | (1u << kTab) | (1u << kEscape))) != 0;
}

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

void PrintoutLayout::Print(std::string_view glyphs) {
  // Blanks only move the head on: the line grows to the last character.
  const std::size_t last = glyphs.find_last_not_of(static_cast<char>(kBlank));
  if (last != std::string_view::npos) {
    std::vector<PrintedCell>& line = CurrentLine();
    const std::size_t end = static_cast<std::size_t>(column_) + last + 1;
    if (line.size() < end) line.resize(end);
    PrintedCell* cells = line.data() + column_;
    for (std::size_t i = 0; i <= last; ++i) {
      const auto byte = static_cast<uint8_t>(glyphs[i]);
      if (byte != kBlank) cells[i] = PrintedCell{byte, bold_};
    }
    touched_ = true;
  }
  column_ += static_cast<int>(glyphs.size());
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
  while (lines.size() <= static_cast<std::size_t>(line_)) {
    if (spare_lines_.empty()) {
      lines.emplace_back();
    } else {
      lines.push_back(std::move(spare_lines_.back()));
      spare_lines_.pop_back();
    }
  }
  return lines[line_];
}

void PrintoutLayout::NextSheet() {
  take_(page_);
  ++handed_;
  // The lines keep their room for the next sheet.
  for (auto& line : page_.lines) {
    line.clear();
    spare_lines_.push_back(std::move(line));
  }
  page_.lines.clear();
  line_ = 0;
}

void PrintoutLayout::Feed(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const char c = bytes[at];
    if (escape_) {
      escape_ = false;
      if (c == 'E' || c == 'F') {
        bold_ = c == 'E';
        ++at;
        continue;
      }
      Print(std::string_view(kEscapeGlyph, 1));
    }
    // The characters up to the next printer code, printed at once.
    std::size_t end = at;
    while (end < bytes.size() && !IsPrinterCode(static_cast<uint8_t>(bytes[end]))) ++end;
    if (end > at) {
      Print(bytes.substr(at, end - at));
      at = end;
      continue;
    }
    switch (static_cast<uint8_t>(c)) {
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
    }
    ++at;
  }
}

void PrintoutLayout::Finish() {
  if (escape_) Print(std::string_view(kEscapeGlyph, 1));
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
