#pragma once
// The lead line: one five-character unit per open block, outermost first.
// The structure engine changes it; the line emitter prints it.

#include <string>

#include "console/short_copy.h"

namespace strata {

/// The four units, in code page 437.
inline constexpr char kOpenMarker[] = "\xC9\xCD\xCD\xCD>";
inline constexpr char kContinueMarker[] = "\xBA    ";
inline constexpr char kBranchMarker[] = "\xCC\xCD\xCD\xCD>";
inline constexpr char kCloseMarker[] = "\xC8\xCD\xCD\xCD>";

struct LeadLineState {
  std::string LeadLine;
  /// The lead line as it stood between two lines.
  std::string OldLeadLine;
};

/// Copies the lead line into `kept` (OldLeadLine), which mostly has its
/// length already: then only its bytes are written over.
inline void KeepLeadLine(std::string& kept, const std::string& lead_line) {
  if (kept.size() != lead_line.size()) {
    kept = lead_line;
  } else {
    CopyShort(kept.data(), lead_line.data(), lead_line.size());
  }
}

}  // namespace strata
