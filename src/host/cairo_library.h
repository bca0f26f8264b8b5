#pragma once
// cairo and FreeType, loaded when the first PDF is drawn rather than when
// the program starts: the two libraries and what they bring with them
// (fontconfig, pixman, the X client libraries) would take more memory at
// start-up than a whole run of the program needs, and a machine without
// them still runs everything but the PDF printer.

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

namespace strata {

#define STRATA_CAIRO_FUNCTIONS(X)          \
  X(cairo_create)                          \
  X(cairo_destroy)                         \
  X(cairo_font_extents)                    \
  X(cairo_font_face_destroy)               \
  X(cairo_font_face_set_user_data)         \
  X(cairo_font_options_create)             \
  X(cairo_font_options_destroy)            \
  X(cairo_font_options_set_hint_metrics)   \
  X(cairo_font_options_set_hint_style)     \
  X(cairo_ft_font_face_create_for_ft_face) \
  X(cairo_ft_scaled_font_lock_face)        \
  X(cairo_ft_scaled_font_unlock_face)      \
  X(cairo_glyph_free)                      \
  X(cairo_matrix_init_identity)            \
  X(cairo_matrix_init_scale)               \
  X(cairo_pdf_surface_create_for_stream)   \
  X(cairo_pdf_surface_set_metadata)        \
  X(cairo_scaled_font_create)              \
  X(cairo_scaled_font_destroy)             \
  X(cairo_scaled_font_status)              \
  X(cairo_scaled_font_text_extents)        \
  X(cairo_scaled_font_text_to_glyphs)      \
  X(cairo_set_font_face)                   \
  X(cairo_set_font_matrix)                 \
  X(cairo_set_font_options)                \
  X(cairo_set_font_size)                   \
  X(cairo_set_source_rgb)                  \
  X(cairo_show_page)                       \
  X(cairo_show_glyphs)                     \
  X(cairo_status)                          \
  X(cairo_surface_destroy)                 \
  X(cairo_surface_finish)                  \
  X(cairo_surface_status)                  \
  X(cairo_toy_font_face_create)

#define STRATA_FREETYPE_FUNCTIONS(X) \
  X(FT_Init_FreeType)                \
  X(FT_New_Face)                     \
  X(FT_Done_Face)

/// The functions of the two libraries, under their own names.
struct CairoLibrary {
#define STRATA_DECLARE_FUNCTION(name) decltype(&::name) name = nullptr;
  STRATA_CAIRO_FUNCTIONS(STRATA_DECLARE_FUNCTION)
  STRATA_FREETYPE_FUNCTIONS(STRATA_DECLARE_FUNCTION)
#undef STRATA_DECLARE_FUNCTION
};

/// The libraries, loaded at the first call and kept until the program
/// ends. Raises "Device unavailable" when they cannot be loaded.
const CairoLibrary& Cairo();

}  // namespace strata
