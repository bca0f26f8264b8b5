#include "host/pdf_drawing.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>

#include "console/condition.h"
#include "console/cp437.h"
#include "host/cairo_library.h"

namespace strata {
namespace {

constexpr double kPointsPerInch = 72;
constexpr double kSheetWidth = 8.5 * kPointsPerInch;  // US Letter
constexpr double kSheetHeight = 11 * kPointsPerInch;  // 66 lines at 6 per inch
constexpr double kLinePitch = kPointsPerInch / 6;
constexpr double kPrintableWidth = kSheetColumns * kPointsPerInch / 10;
constexpr double kLeftMargin = (kSheetWidth - kPrintableWidth) / 2;

constexpr const char* kFamily = "DejaVu Sans Mono";
// Where Debian's fonts-dejavu-core puts the faces; fontconfig is asked when
// they are not there.
constexpr const char* kRegularFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

struct FontFaceRelease {
  void operator()(cairo_font_face_t* face) const { Cairo().cairo_font_face_destroy(face); }
};
using FontFace = std::unique_ptr<cairo_font_face_t, FontFaceRelease>;
struct ScaledFontRelease {
  void operator()(cairo_scaled_font_t* font) const { Cairo().cairo_scaled_font_destroy(font); }
};
using ScaledFont = std::unique_ptr<cairo_scaled_font_t, ScaledFontRelease>;
struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { Cairo().cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* cr) const { Cairo().cairo_destroy(cr); }
};

ScaledFont ScaleFace(cairo_font_face_t* face, double x_size, double y_size) {
  cairo_matrix_t font_matrix, identity;
  Cairo().cairo_matrix_init_scale(&font_matrix, x_size, y_size);
  Cairo().cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = Cairo().cairo_font_options_create();
  // Glyph outlines at their exact design metrics: the cells are laid out
  // here, not by hinting.
  Cairo().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  Cairo().cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  ScaledFont font(Cairo().cairo_scaled_font_create(face, &font_matrix, &identity, options));
  Cairo().cairo_font_options_destroy(options);
  return font;
}

/// Whether the face cairo found is the DejaVu Sans Mono face asked for
/// (fontconfig gives a look-alike rather than nothing).
bool IsDejaVuSansMono(cairo_font_face_t* face, bool bold) {
  ScaledFont font = ScaleFace(face, 12, 12);
  if (Cairo().cairo_scaled_font_status(font.get()) != CAIRO_STATUS_SUCCESS) return false;
  FT_Face ft_face = Cairo().cairo_ft_scaled_font_lock_face(font.get());
  if (ft_face == nullptr) return false;
  const bool found = ft_face->family_name != nullptr &&
                     std::strcmp(ft_face->family_name, kFamily) == 0 &&
                     ((ft_face->style_flags & FT_STYLE_FLAG_BOLD) != 0) == bold;
  Cairo().cairo_ft_scaled_font_unlock_face(font.get());
  return found;
}

FT_Library FreeType() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (Cairo().FT_Init_FreeType(&made) != 0) made = nullptr;
    return made;
  }();
  return library;
}

const cairo_user_data_key_t kFreeTypeFaceKey{};

/// The face in a font file, or nothing when the file is missing or is
/// another font.
FontFace FaceFromFile(const char* path, bool bold) {
  FT_Library library = FreeType();
  FT_Face ft_face = nullptr;
  if (library == nullptr || Cairo().FT_New_Face(library, path, 0, &ft_face) != 0) return nullptr;
  FontFace face(Cairo().cairo_ft_font_face_create_for_ft_face(ft_face, 0));
  // The FreeType face goes with the cairo face that uses it.
  if (Cairo().cairo_font_face_set_user_data(face.get(), &kFreeTypeFaceKey, ft_face, [](void* data) {
        Cairo().FT_Done_Face(static_cast<FT_Face>(data));
      }) != CAIRO_STATUS_SUCCESS) {
    Cairo().FT_Done_Face(ft_face);
    return nullptr;
  }
  if (!IsDejaVuSansMono(face.get(), bold)) return nullptr;
  return face;
}

FontFace FaceFromFontconfig(bool bold) {
  FontFace face(Cairo().cairo_toy_font_face_create(
      kFamily, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL));
  if (!IsDejaVuSansMono(face.get(), bold)) return nullptr;
  return face;
}

/// One face of the printer's type, with the glyph of every byte.
struct Typeface {
  FontFace face;
  std::array<unsigned long, 256> glyphs{};
  /// The advance of a glyph, in ems.
  double advance = 0.6;
};

/// The face, loaded once; raises "Device unavailable" when it is nowhere.
const Typeface& LoadTypeface(bool bold) {
  static std::array<std::unique_ptr<Typeface>, 2> loaded;
  std::unique_ptr<Typeface>& slot = loaded[bold ? 1 : 0];
  if (slot) return *slot;

  FontFace face = FaceFromFile(bold ? kBoldFile : kRegularFile, bold);
  if (!face) face = FaceFromFontconfig(bold);
  if (!face) Raise(Condition::kDeviceUnavailable);

  auto typeface = std::make_unique<Typeface>();
  ScaledFont font = ScaleFace(face.get(), 1, 1);
  cairo_text_extents_t extents;
  Cairo().cairo_scaled_font_text_extents(font.get(), "M", &extents);
  if (extents.x_advance > 0) typeface->advance = extents.x_advance;
  for (int byte = 0; byte < 256; ++byte) {
    std::string_view utf8 = Cp437ToUtf8(static_cast<uint8_t>(byte));
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (Cairo().cairo_scaled_font_text_to_glyphs(
            font.get(), 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count, nullptr,
            nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        count == 1) {
      typeface->glyphs[byte] = glyphs[0].index;
    }
    Cairo().cairo_glyph_free(glyphs);
  }
  typeface->face = std::move(face);
  slot = std::move(typeface);
  return *slot;
}

/// One face's glyphs of a sheet, drawn in one cairo_show_glyphs. Their
/// characters are not passed along: the PDF's ToUnicode map takes each from
/// the face's own character map, which maps every glyph of the table back
/// to its code page 437 character (5 % fewer instructions than handing
/// cairo the text and a cluster for every glyph).
void ShowGlyphs(cairo_t* cr, const std::vector<cairo_glyph_t>& glyphs, const Typeface& typeface,
                double x_size, double y_size) {
  if (glyphs.empty()) return;
  Cairo().cairo_set_font_face(cr, typeface.face.get());
  cairo_matrix_t font_matrix;
  Cairo().cairo_matrix_init_scale(&font_matrix, x_size, y_size);
  Cairo().cairo_set_font_matrix(cr, &font_matrix);
  Cairo().cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
}

/// A sheet's glyphs in each face where they stand on it.
struct SheetGlyphs {
  std::vector<cairo_glyph_t> regular;
  std::vector<cairo_glyph_t> bold;
  /// The width of the type in points: condensed on a wide sheet.
  double x_size = 0;
};

/// The height of the type in points: it is cut for 10 characters per inch.
double TypeHeight(const Typeface& regular) { return kPointsPerInch / 10 / regular.advance; }

/// The type at its exact design metrics, for every sheet the context draws:
/// the cells are laid out here, not by hinting.
void SetTypeOptions(cairo_t* cr) {
  cairo_font_options_t* options = Cairo().cairo_font_options_create();
  Cairo().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  Cairo().cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  Cairo().cairo_set_font_options(cr, options);
  Cairo().cairo_font_options_destroy(options);
}

/// Where the baseline stands below the top of a line: it divides the line as
/// the face divides its height.
double Baseline(cairo_t* cr, const Typeface& regular) {
  Cairo().cairo_set_font_face(cr, regular.face.get());
  Cairo().cairo_set_font_size(cr, TypeHeight(regular));
  cairo_font_extents_t extents;
  Cairo().cairo_font_extents(cr, &extents);
  const double total = extents.ascent + extents.descent;
  return total > 0 ? kLinePitch * extents.ascent / total : kLinePitch * 0.8;
}

/// The creation date the file records: SOURCE_DATE_EPOCH when it is set
/// (seconds since 1970, read as UTC), so that the same printout gives the
/// same file; else nothing, and cairo records the time of drawing.
std::optional<std::string> FixedCreationDate() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr || *epoch == '\0') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long seconds = std::strtoll(epoch, &end, 10);
  if (errno != 0 || *end != '\0' || seconds < 0) return std::nullopt;
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  if (::gmtime_r(&time, &utc) == nullptr) return std::nullopt;
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) return std::nullopt;
  return std::string(text);
}

/// cairo gives every sheet's content stream a zlib stream of its own, which
/// takes about 270 KB and gives it back when the sheet is done. With glibc's
/// own threshold (128 KB) that memory at the top of the heap went back to the
/// system after every sheet and was faulted in again for the next: a heap
/// kept up to 1 MB above its use takes it once (7 % of the wall time of the
/// 50,000-line program's PDF, paired runs; 5,139 brk calls down to 9).
void KeepSheetBuffers() {
#if defined(__GLIBC__)
  static const bool kept = ::mallopt(M_TRIM_THRESHOLD, 1 << 20) == 1;
  (void)kept;
#endif
}

/// cairo hands its bytes on a few at a time (73,000 pieces of 40 bytes on
/// average for the 50,000-line program); they go to the taker 64 KB at a time
/// (10 % of that PDF's wall time, paired runs: the system calls of a file).
constexpr std::size_t kHandedBytes = 64 * 1024;

}  // namespace

struct PdfDocument::Drawing {
  ByteTaker out;
  /// Bytes made and not yet handed on.
  std::string pending;
  /// What the taker raised inside cairo's write, raised again outside it.
  std::exception_ptr failure;
  const Typeface* regular = nullptr;
  const Typeface* bold = nullptr;
  double baseline = 0;
  /// The glyphs of the sheet being drawn, their room kept for the next.
  SheetGlyphs sheet;
  std::unique_ptr<cairo_surface_t, SurfaceRelease> surface;
  std::unique_ptr<cairo_t, ContextRelease> cr;

  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* drawing = static_cast<Drawing*>(closure);
    if (drawing->failure) return CAIRO_STATUS_WRITE_ERROR;
    // No exception may pass through cairo.
    try {
      const std::string_view bytes(reinterpret_cast<const char*>(data), length);
      if (drawing->pending.size() + bytes.size() > kHandedBytes) drawing->HandOn();
      if (bytes.size() >= kHandedBytes) {
        drawing->out(bytes);
      } else {
        drawing->pending.append(bytes);
      }
    } catch (...) {
      drawing->failure = std::current_exception();
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  void HandOn() {
    if (pending.empty()) return;
    out(pending);
    pending.clear();
  }

  void RaiseFailure() const {
    if (failure) std::rethrow_exception(failure);
    if (Cairo().cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) Raise(Condition::kDeviceFault);
  }
};

PdfDocument::PdfDocument(ByteTaker out) : drawing_(std::make_unique<Drawing>()) {
  KeepSheetBuffers();
  Drawing& d = *drawing_;
  d.out = std::move(out);
  d.pending.reserve(kHandedBytes);
  d.regular = &LoadTypeface(false);
  d.bold = &LoadTypeface(true);
  d.surface.reset(Cairo().cairo_pdf_surface_create_for_stream(&Drawing::Write, &d, kSheetWidth,
                                                              kSheetHeight));
  Cairo().cairo_pdf_surface_set_metadata(d.surface.get(), CAIRO_PDF_METADATA_CREATOR, "Strata");
  if (std::optional<std::string> date = FixedCreationDate()) {
    Cairo().cairo_pdf_surface_set_metadata(d.surface.get(), CAIRO_PDF_METADATA_CREATE_DATE,
                                           date->c_str());
  }
  d.cr.reset(Cairo().cairo_create(d.surface.get()));
  // The type's options, its baseline and the black ink are the same on
  // every sheet.
  SetTypeOptions(d.cr.get());
  d.baseline = Baseline(d.cr.get(), *d.regular);
  Cairo().cairo_set_source_rgb(d.cr.get(), 0, 0, 0);
}

PdfDocument::~PdfDocument() {
  // The context goes before the surface it draws on.
  drawing_->cr.reset();
  drawing_->surface.reset();
}

void PdfDocument::Draw(const PrintedPage& page) {
  Drawing& d = *drawing_;
  SheetGlyphs& glyphs = d.sheet;
  glyphs.regular.clear();
  glyphs.bold.clear();
  const double cell_width = kPointsPerInch / CharactersPerInch(page);
  // A narrower pitch condenses the type sideways only.
  glyphs.x_size = cell_width / d.regular->advance;
  for (std::size_t row = 0; row < page.lines.size(); ++row) {
    const double y = row * kLinePitch + d.baseline;
    const auto& line = page.lines[row];
    for (std::size_t column = 0; column < line.size(); ++column) {
      const PrintedCell& cell = line[column];
      if (cell.byte == ' ') continue;
      const double x = kLeftMargin + column * cell_width;
      if (cell.bold) {
        glyphs.bold.push_back(cairo_glyph_t{d.bold->glyphs[cell.byte], x, y});
      } else {
        glyphs.regular.push_back(cairo_glyph_t{d.regular->glyphs[cell.byte], x, y});
      }
    }
  }
  const double y_size = TypeHeight(*d.regular);
  ShowGlyphs(d.cr.get(), glyphs.regular, *d.regular, glyphs.x_size, y_size);
  ShowGlyphs(d.cr.get(), glyphs.bold, *d.bold, glyphs.x_size, y_size);
  Cairo().cairo_show_page(d.cr.get());
  d.RaiseFailure();
}

void PdfDocument::Finish() {
  Drawing& d = *drawing_;
  d.RaiseFailure();
  d.cr.reset();
  Cairo().cairo_surface_finish(d.surface.get());
  if (d.failure) std::rethrow_exception(d.failure);
  if (Cairo().cairo_surface_status(d.surface.get()) != CAIRO_STATUS_SUCCESS) {
    Raise(Condition::kDeviceFault);
  }
  d.HandOn();
}

std::string DrawPdf(const std::vector<PrintedPage>& pages) {
  std::string pdf;
  PdfDocument document([&pdf](std::string_view bytes) { pdf.append(bytes); });
  for (const PrintedPage& page : pages) document.Draw(page);
  document.Finish();
  return pdf;
}

}  // namespace strata
