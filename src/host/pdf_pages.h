#pragma once
// The printout as it comes out of the printer: the printer byte stream laid
// out on sheets of continuous form, 66 lines of cells each, the way an
// Epson-compatible printer puts it on paper. Only the codes the listing
// uses have an effect: CR, LF, FF, HT and the emphasis codes ESC E and
// ESC F. Every other byte is a glyph of code page 437.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace strata {

/// One printed character: its code page 437 byte and whether it was
/// printed emphasised.
struct PrintedCell {
  uint8_t byte = ' ';
  bool bold = false;
  friend bool operator==(const PrintedCell&, const PrintedCell&) = default;
};

/// One sheet: its lines from the first to the last one something was
/// printed on (at most kLinesPerSheet), each as long as what was printed
/// on it.
struct PrintedPage {
  std::vector<std::vector<PrintedCell>> lines;

  /// The columns from the left edge to the last character that is not a
  /// blank, over all lines.
  int Width() const;
  /// The line at a 0-based index, empty beyond the last one printed.
  const std::vector<PrintedCell>& Line(int index) const;
};

/// 11 inches of continuous form at 6 lines per inch.
inline constexpr int kLinesPerSheet = 66;
/// Columns across the printable width of a sheet at 10 characters per inch.
inline constexpr int kSheetColumns = 80;
/// Tab stops every 8 columns.
inline constexpr int kTabStop = 8;

/// The sheets the printer fills with the bytes.
/// - CR returns to column 1, LF moves one line down in the same column; a
///   67th line starts the next sheet.
/// - FF starts the next sheet at its first line and column. A sheet that
///   the paper has only just reached (the previous one was filled line by
///   line) and that nothing has touched yet is not fed out blank.
/// - HT moves to the next tab stop.
/// - ESC E prints what follows emphasised, ESC F ends it.
/// - A character printed on a cell that holds one replaces it; a blank
///   leaves it (the head only moves on).
/// The last sheet counts only when something was printed on it, or when it
/// is the only one: the bytes always give at least one sheet.
std::vector<PrintedPage> LayOutPrintout(std::string_view bytes);

/// The same sheets handed on one at a time as the bytes come: a sheet is
/// handed once the paper has moved past it, the last one at Finish when it
/// counts. Only the sheet being printed is held.
class PrintoutLayout {
 public:
  using SheetTaker = std::function<void(const PrintedPage&)>;
  explicit PrintoutLayout(SheetTaker take) : take_(std::move(take)) {}
  /// The next bytes of the stream.
  void Feed(std::string_view bytes);
  /// The end of the stream: the last sheet, when it counts.
  void Finish();

 private:
  /// Characters printed from the head on (no printer codes among them).
  void Print(std::string_view glyphs);
  void LineFeed();
  void FormFeed();
  void NextSheet();
  std::vector<PrintedCell>& CurrentLine();

  SheetTaker take_;
  PrintedPage page_;
  /// Lines of sheets handed on, their room kept for the lines to come.
  std::vector<std::vector<PrintedCell>> spare_lines_;
  long handed_ = 0;
  int line_ = 0;
  int column_ = 0;
  bool bold_ = false;
  // Whether anything has happened on the current sheet since the paper
  // reached it; the first sheet counts as reached by a form feed.
  bool touched_ = true;
  // An ESC that ended the last bytes fed, its letter still to come.
  bool escape_ = false;
};

/// The columns one inch holds on a sheet: 10, or the narrower pitch at which
/// the sheet's widest line still fits the printable width (as a printer's
/// condensed mode prints it).
double CharactersPerInch(const PrintedPage& page);

}  // namespace strata
