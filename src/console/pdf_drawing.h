#pragma once
// Draws printed sheets as a PDF with cairo: US Letter pages (the 11-inch
// continuous form), 6 lines per inch, 10 characters per inch or the
// narrower pitch a wide sheet needs, in the DejaVu Sans Mono faces (regular
// and bold), embedded as subsets. The text can be searched and copied: every
// glyph carries its character.

#include <string>
#include <vector>

#include "console/pdf_pages.h"

namespace strata {

/// The PDF file's bytes. Raises "Device unavailable" when the DejaVu Sans
/// Mono faces cannot be found, "Device fault" when cairo cannot draw.
std::string DrawPdf(const std::vector<PrintedPage>& pages);

}  // namespace strata
