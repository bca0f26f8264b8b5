#pragma once
// Draws printed sheets as a PDF with cairo: US Letter pages (the 11-inch
// continuous form), 6 lines per inch, 10 characters per inch or the
// narrower pitch a wide sheet needs, in the DejaVu Sans Mono faces (regular
// and bold), embedded as subsets. The text can be searched and copied: every
// glyph carries its character.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/pdf_pages.h"

namespace strata {

/// A PDF drawn a sheet at a time, its bytes handed on 64 KB at a time as
/// cairo makes them: only the sheet being drawn is held, those bytes, and
/// what cairo keeps for the faces.
class PdfDocument {
 public:
  using ByteTaker = std::function<void(std::string_view bytes)>;
  /// Raises "Device unavailable" when the DejaVu Sans Mono faces cannot be
  /// found.
  explicit PdfDocument(ByteTaker out);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  void Draw(const PrintedPage& page);
  /// Ends the file. Raises "Device fault" when cairo cannot draw, or what
  /// the taker raised.
  void Finish();

 private:
  struct Drawing;
  std::unique_ptr<Drawing> drawing_;
};

/// The PDF file's bytes. Raises "Device unavailable" when the DejaVu Sans
/// Mono faces cannot be found, "Device fault" when cairo cannot draw.
std::string DrawPdf(const std::vector<PrintedPage>& pages);

}  // namespace strata
