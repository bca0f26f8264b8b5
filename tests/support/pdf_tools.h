#pragma once
// What poppler's command line tools say about a PDF file: its page count,
// its fonts and the text of a page, laid out as on the sheet.

#include <string>
#include <vector>

namespace strata::testing {

/// The standard output of a shell command; a command that fails gives what
/// it wrote before, and the test that used it fails.
std::string CommandOutput(const std::string& command);

/// The "Pages:" of pdfinfo, -1 when pdfinfo does not read the file.
int PdfPageCount(const std::string& path);

/// A font of pdffonts: its name without the subset tag, whether it is
/// embedded and whether it is a subset.
struct PdfFont {
  std::string name;
  bool embedded = false;
  bool subset = false;
};
std::vector<PdfFont> PdfFonts(const std::string& path);

/// pdftotext -layout of one page (1-based), split into lines.
std::vector<std::string> PdfPageText(const std::string& path, int page);

/// A word pdftotext finds on a page, with its box in points from the
/// sheet's top left corner.
struct PdfWord {
  std::string text;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};
/// The words of one page (1-based), from pdftotext -bbox.
std::vector<PdfWord> PdfWords(const std::string& path, int page);

/// The shell's quoted form of a path.
std::string ShellQuoted(const std::string& text);

}  // namespace strata::testing
