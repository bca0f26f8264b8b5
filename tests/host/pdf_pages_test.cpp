#include "host/pdf_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace strata {
namespace {

/// A sheet as text, one string per line, with every emphasised run of
/// characters between braces: "{FOR} I".
std::vector<std::string> Picture(const PrintedPage& page) {
  std::vector<std::string> picture;
  for (const auto& line : page.lines) {
    std::string text;
    bool bold = false;
    for (const PrintedCell& cell : line) {
      if (cell.bold != bold) text += cell.bold ? '{' : '}';
      bold = cell.bold;
      text += static_cast<char>(cell.byte);
    }
    if (bold) text += '}';
    picture.push_back(text);
  }
  return picture;
}

using Pictures = std::vector<std::vector<std::string>>;

Pictures PicturesOf(std::string_view bytes) {
  Pictures pictures;
  for (const PrintedPage& page : LayOutPrintout(bytes)) pictures.push_back(Picture(page));
  return pictures;
}

/// n lines "1" to "n", each ended by CR LF.
std::string NumberedLines(int n) {
  std::string bytes;
  for (int i = 1; i <= n; ++i) bytes += std::to_string(i) + "\r\n";
  return bytes;
}

struct LayoutCase {
  const char* what;
  std::string bytes;
  Pictures sheets;
};

TEST(PdfPagesTest, PrinterCodesPlaceTheCharacters) {
  const std::vector<LayoutCase> cases = {
      {"CR LF ends a line", "AB\r\nCD\r\n", {{"AB", "CD"}}},
      {"empty lines stay", "A\r\n\r\n\r\nB", {{"A", "", "", "B"}}},
      {"LF alone keeps the column", "AB\nCD", {{"AB", "  CD"}}},
      {"CR alone prints over the line", "ABC\rX", {{"XBC"}}},
      {"a blank printed over a character leaves it", "ABC\r  Z", {{"ABZ"}}},
      {"blanks alone print no line nor lengthen one", "A\r\n   \r\nB  \r\n", {{"A", "", "B"}}},
      {"a run printed over a longer line", "ABCDEFG\rX Y\r\n", {{"XBYDEFG"}}},
      {"tab stops every 8 columns",
       "A\tB\r\n1234567\tC\r\n12345678\tD",
       {{"A       B", "1234567 C", "12345678        D"}}},
      {"ESC E and ESC F emphasise",
       "\x1b"
       "EFOR\x1b"
       "F I = 1 \x1b"
       "ETO\x1b"
       "F 9",
       {{"{FOR} I = 1 {TO} 9"}}},
      {"emphasis runs on over line ends",
       "\x1b"
       "EAB\r\nCD\x1b"
       "F\r\nEF",
       {{"{AB}", "{CD}", "EF"}}},
      {"emphasis codes take no column",
       "\x1b"
       "E\x1b"
       "FAB",
       {{"AB"}}},
      {"any other escape is a glyph",
       "\x1b"
       "4X",
       {{"\x1b"
         "4X"}}},
      {"a lone ESC at the end is a glyph", "A\x1b", {{"A\x1b"}}},
      {"box characters and other bytes are glyphs",
       "\xC9\xCD\xBB\x01\x7F\xFF",
       {{"\xC9\xCD\xBB\x01\x7F\xFF"}}},
      {"FF starts a sheet at its first line and column", "AB\fC\r\nD", {{"AB"}, {"C", "D"}}},
      {"the line end after a final FF gives no sheet", "A\r\n\f\r\n", {{"A"}}},
      {"FF FF feeds a blank sheet between", "A\f\fB", {{"A"}, {}, {"B"}}},
      {"nothing printed is one blank sheet", "", {{}}},
      {"only line ends are one blank sheet", "\r\n\r\n", {{}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PicturesOf(c.bytes), c.sheets);
  }
}

TEST(PdfPagesTest, SixtySixLinesFillASheetAndTheNextLineStartsAnother) {
  Pictures sheets = PicturesOf(NumberedLines(67));
  ASSERT_EQ(sheets.size(), 2u);
  ASSERT_EQ(sheets[0].size(), 66u);
  EXPECT_EQ(sheets[0].front(), "1");
  EXPECT_EQ(sheets[0].back(), "66");
  EXPECT_EQ(sheets[1], (std::vector<std::string>{"67"}));

  // Exactly full sheets: the paper stands at the top of the next one, and
  // the form feed that follows feeds no blank sheet, nor does the line end
  // after it.
  sheets = PicturesOf(NumberedLines(132) + "\f\r\nX\r\n\f\r\n");
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[1].back(), "132");
  EXPECT_EQ(sheets[2], (std::vector<std::string>{"", "X"}));
}

TEST(PdfPagesTest, ListingPagesWithHeadersGiveOneSheetEach) {
  // Three 66-line pages as the listing prints them (header, body, fill),
  // the form feed after the listing, then an index page and its form feed.
  std::string bytes;
  for (int page = 1; page <= 3; ++page) {
    bytes += "\xC9\xCD\xBB\r\n\xBA PAGE# " + std::to_string(page) + "\xBA\r\n\xC8\xCD\xBC\r\n";
    const int body = page < 3 ? 63 : 10;
    for (int i = 0; i < body; ++i)
      bytes +=
          "\x1b"
          "EPRINT\x1b"
          "F X\r\n";
  }
  bytes += "\f\r\n\xC9\xCD\xBB\r\n\xBA PAGE# 4\xBA\r\n\xC8\xCD\xBC\r\nINDEX\r\n\f\r\n";
  const std::vector<PrintedPage> pages = LayOutPrintout(bytes);
  ASSERT_EQ(pages.size(), 4u);
  for (int page = 0; page < 3; ++page) {
    EXPECT_EQ(Picture(pages[page])[1], "\xBA PAGE# " + std::to_string(page + 1) + "\xBA");
  }
  // The line end after the form feed leaves the first line of the index
  // sheet empty, as on the printer.
  EXPECT_EQ(Picture(pages[3]), (std::vector<std::string>{"", "\xC9\xCD\xBB", "\xBA PAGE# 4\xBA",
                                                         "\xC8\xCD\xBC", "INDEX"}));
}

struct PitchCase {
  const char* what;
  std::string bytes;
  int width;
  double characters_per_inch;
};

TEST(PdfPagesTest, ASheetWithALineTooWideIsPrintedAtTheNarrowerPitchThatFitsIt) {
  const std::vector<PitchCase> cases = {
      {"a short line", "ABC", 3, 10.0},
      {"80 columns fit at 10 per inch", std::string(80, 'x'), 80, 10.0},
      {"81 columns", std::string(81, 'x'), 81, 81.0 / 8},
      {"the printer line of 132 columns", "A\r\n" + std::string(132, 'x'), 132, 16.5},
      {"trailing blanks take no room", std::string(70, 'x') + std::string(40, ' ') + "\r\n", 70,
       10.0},
      {"emphasis codes take no room",
       "\x1b"
       "E" +
           std::string(80, 'x') +
           "\x1b"
           "F",
       80, 10.0},
      {"a tab counts to where it leads", std::string(79, 'x') + "\tY", 81, 81.0 / 8},
  };
  for (const PitchCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<PrintedPage> pages = LayOutPrintout(c.bytes);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Width(), c.width);
    EXPECT_DOUBLE_EQ(CharactersPerInch(pages[0]), c.characters_per_inch);
  }

  // Each sheet has its own pitch.
  const std::vector<PrintedPage> pages = LayOutPrintout("short\f" + std::string(100, 'x'));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_DOUBLE_EQ(CharactersPerInch(pages[0]), 10.0);
  EXPECT_DOUBLE_EQ(CharactersPerInch(pages[1]), 12.5);
}

// The layout takes the printer stream in pieces as the printer bytes come:
// each sheet is handed once the paper has left it, and the sheets are those
// of the whole stream laid out at once, wherever the pieces are cut (also
// between ESC and its letter).
TEST(PdfPagesTest, SheetsComeOneByOneAsTheBytesComeWhereverTheStreamIsCut) {
  const std::string stream = "\x1b" "EFOR\x1b" "F I\r\n" + NumberedLines(70) + "\f\f" +
                             "\x1b" "Ex\x1b" "Z\t|\r\n" + NumberedLines(3) + "\x1b";
  const Pictures whole = PicturesOf(stream);
  ASSERT_EQ(whole.size(), 4u);  // the second form feed feeds out a blank sheet
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    Pictures pieces;
    PrintoutLayout layout([&pieces](const PrintedPage& page) { pieces.push_back(Picture(page)); });
    layout.Feed(std::string_view(stream).substr(0, cut));
    // The first sheet is out with the line feed that ends its 66th line.
    const std::size_t first_sheet_end = stream.find("65\r\n");
    EXPECT_EQ(pieces.size() >= 1, cut > first_sheet_end + 3) << "sheet handed too early or late";
    layout.Feed(std::string_view(stream).substr(cut));
    layout.Finish();
    EXPECT_EQ(pieces, whole);
  }
}

}  // namespace
}  // namespace strata
