#pragma once
// The lead line: one five-character unit per open block, outermost first.
// The structure engine changes it; the line emitter prints it.

#include <string>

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

}  // namespace strata
