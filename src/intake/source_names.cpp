/*
 * Pure string work on file names, with no look at the disk. The extension test that ignores letter
 * case decides whether CleanCopyPath overwrites the last three letters or appends a suffix.
 */
#include "intake/source_names.h"

#include <cstddef>

namespace strata {

std::string WithDefaultExtension(std::string name) {
  // The match is exact in case, so the name must come upper-cased: test.bas would become
  // test.bas.BAS.
  if (!name.ends_with(kSourceExtension)) name.append(kSourceExtension);
  return name;
}

bool EndsInSourceExtension(std::string_view name) {
  // Without this check the subtraction below would wrap around for a shorter name.
  if (name.size() < kSourceExtension.size()) return false;
  name.remove_prefix(name.size() - kSourceExtension.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper != kSourceExtension[i]) return false;
  }
  return true;
}

std::string BareFileName(std::string name) {
  for (;;) {
    std::size_t separator = name.find_first_of("\\/");
    if (separator == std::string::npos) separator = name.find(':');
    if (separator == std::string::npos) return name;
    // Each pass shortens the name, so the loop ends: C:\QB\A.BAS becomes QB\A.BAS, then A.BAS.
    name.erase(0, separator + 1);
  }
}

std::string CleanCopyPath(const std::string& source_path) {
  constexpr std::string_view kNew = "NEW";
  if (!EndsInSourceExtension(source_path)) {
    // A source named otherwise (a batch command reads any name given) keeps
    // its whole name: its copy can never be the source itself.
    const char last = source_path.empty() ? 'a' : source_path.back();
    return source_path + (last >= 'A' && last <= 'Z' ? ".NEW" : ".new");
  }
  std::size_t base = source_path.size() >= kNew.size() ? source_path.size() - kNew.size() : 0;
  std::string result = source_path.substr(0, base);
  for (std::size_t i = 0; i < kNew.size(); ++i) {
    char letter = kNew[i];
    std::size_t at = base + i;
    // For a.Bas base is 2, and B, a, s give N, e, w: a.New.
    if (at < source_path.size() && source_path[at] >= 'a' && source_path[at] <= 'z') {
      letter = static_cast<char>(letter - 'A' + 'a');
    }
    result.push_back(letter);
  }
  return result;
}

}  // namespace strata
