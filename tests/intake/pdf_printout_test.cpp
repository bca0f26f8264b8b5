// The print job's printout of real programs drawn as a PDF: one sheet for
// every page of the printout, both type faces embedded, and the text of a
// sheet as the printer would have printed it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "host/pdf_pages.h"
#include "host/pdf_printer.h"
#include "run_fixture.h"
#include "support/corpus.h"
#include "support/pdf_tools.h"

namespace strata::testing {
namespace {

namespace fs = std::filesystem;

/// The page headers of a printout: the middle line of each header box, a
/// frame around the file name, the date and the page number.
int PageHeaders(const std::string& printout) {
  int headers = 0;
  for (const std::string& line : CrLfLinesOf(printout)) {
    const std::size_t page = line.find("PAGE");
    if (page != std::string::npos && line.ends_with(" \xBA") && line.find("\xBA ") < page &&
        (line.find("PAGE# ") == page || line.find("PAGE # ") == page)) {
      ++headers;
    }
  }
  return headers;
}

/// The printer lines of the first page as text: emphasis codes gone, the
/// glyphs in UTF-8, trailing blanks trimmed.
std::vector<std::string> FirstPageText(const std::string& printout) {
  std::vector<std::string> lines;
  for (std::string line : CrLfLinesOf(printout.substr(0, printout.find('\f')))) {
    for (std::size_t at; (at = line.find('\x1b')) != std::string::npos;) line.erase(at, 2);
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(Cp437ToUtf8(line));
    if (lines.size() == kLinesPerSheet) break;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

/// The text with every run of blanks made one: pdftotext -layout places
/// words by their positions, and a run of blanks may come out a blank
/// longer or shorter.
std::vector<std::string> BlanksSqueezed(std::vector<std::string> lines) {
  for (std::string& line : lines) {
    line.erase(
        std::unique(line.begin(), line.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
        line.end());
  }
  return lines;
}

/// The run goes over the file system in memory; the PDF, which poppler's
/// tools read, goes to a folder of the host.
class PdfPrintout : public SourceRunTest, public ::testing::WithParamInterface<const char*> {
 protected:
  PdfPrintout() {
    std::string pattern = (fs::temp_directory_path() / "strata-pdf-run-XXXXXX").string();
    host_dir_ = ::mkdtemp(pattern.data());
  }
  ~PdfPrintout() override { fs::remove_all(host_dir_); }

  fs::path host_dir_;
};

TEST_P(PdfPrintout, HasASheetPerPageBothFacesAndTheTextOfThePrintout) {
  STRATA_NEEDS_CORPUS();
  const std::string source = ReadHostFile(CorpusPath(GetParam()));
  WriteFile("PROG.BAS", source);
  ASSERT_EQ(Run(2, "PROG", source.size() + 8), RunEnd::kMenu);
  const std::string& printout = rig.printer.bytes;
  const std::string pdf = (host_dir_ / "prog.pdf").string();
  WritePdfFile(pdf, printout);

  const int pages = PageHeaders(printout);
  ASSERT_GT(pages, 1);
  EXPECT_EQ(PdfPageCount(pdf), pages);

  std::vector<std::string> faces;
  for (const PdfFont& font : PdfFonts(pdf)) {
    EXPECT_TRUE(font.embedded && font.subset) << font.name;
    faces.push_back(font.name);
  }
  EXPECT_NE(std::find(faces.begin(), faces.end(), "DejaVuSansMono"), faces.end());
  EXPECT_NE(std::find(faces.begin(), faces.end(), "DejaVuSansMono-Bold"), faces.end());

  std::vector<std::string> text = PdfPageText(pdf, 1);
  // pdftotext ends the page with a form feed of its own.
  while (!text.empty() && (text.back().empty() || text.back() == "\f")) text.pop_back();
  const std::vector<std::string> expected = FirstPageText(printout);
  const std::vector<std::string> got = BlanksSqueezed(text), want = BlanksSqueezed(expected);
  EXPECT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
  }
  ASSERT_GE(text.size(), 3u);
  EXPECT_TRUE(text[1].starts_with("║ ") && text[1].find("PROG.BAS") != std::string::npos &&
              text[1].find("PAGE# 1") != std::string::npos)
      << text[1];
  EXPECT_TRUE(std::any_of(text.begin(), text.end(),
                          [](const std::string& line) { return line.starts_with("╔═══>"); }));
}

// Programs of plain text (a binary save prints its own form feeds), one of
// them with sheets that need the condensed pitch.
INSTANTIATE_TEST_SUITE_P(Corpus, PdfPrintout,
                         ::testing::Values("cobol5__qbasic-1/DOSGOLD.BAS",
                                           "inferno986return__qbasic-samples/INVNTORY.BAS",
                                           "mdonahoe__matt-highschool-qbasic/TANKWARS.BAS"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = fs::path(info.param).stem().string();
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace strata::testing
