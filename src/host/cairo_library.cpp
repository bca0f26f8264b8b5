#include "host/cairo_library.h"

#include <dlfcn.h>

#include <memory>

#include "console/condition.h"

namespace strata {
namespace {

// The libraries' stable names (their sonames) on every Linux system.
constexpr const char* kCairoLibrary = "libcairo.so.2";
constexpr const char* kFreeTypeLibrary = "libfreetype.so.6";

/// Every function of the list found in the library; false when one is not.
std::unique_ptr<CairoLibrary> Load() {
  void* cairo = ::dlopen(kCairoLibrary, RTLD_NOW | RTLD_LOCAL);
  // cairo brings FreeType with it: this is the same copy of the library
  // that cairo uses, so that the faces made here are faces cairo can use.
  void* freetype = ::dlopen(kFreeTypeLibrary, RTLD_NOW | RTLD_LOCAL);
  if (cairo == nullptr || freetype == nullptr) return nullptr;
  auto library = std::make_unique<CairoLibrary>();
  bool complete = true;
#define STRATA_LOAD_FUNCTION(handle, name)                                           \
  library->name = reinterpret_cast<decltype(library->name)>(::dlsym(handle, #name)); \
  complete = complete && library->name != nullptr;
#define STRATA_LOAD_CAIRO(name) STRATA_LOAD_FUNCTION(cairo, name)
#define STRATA_LOAD_FREETYPE(name) STRATA_LOAD_FUNCTION(freetype, name)
  STRATA_CAIRO_FUNCTIONS(STRATA_LOAD_CAIRO)
  STRATA_FREETYPE_FUNCTIONS(STRATA_LOAD_FREETYPE)
#undef STRATA_LOAD_FREETYPE
#undef STRATA_LOAD_CAIRO
#undef STRATA_LOAD_FUNCTION
  if (!complete) return nullptr;
  return library;
}

}  // namespace

const CairoLibrary& Cairo() {
  // Loaded once and never unloaded: faces made with it are still released
  // through it while the program ends.
  static const CairoLibrary* const library = Load().release();
  if (!library) Raise(Condition::kDeviceUnavailable);
  return *library;
}

}  // namespace strata
