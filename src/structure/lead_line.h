#pragma once
// The three changes of the lead line: open a block, set the marker of the
// innermost block, close it. Each raises "Illegal function call" where the
// lead line has no unit to change, and then leaves it as it was.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "console/condition.h"
#include "listing/lead_line_state.h"

namespace strata {

/// The most blocks that may be open at once.
inline constexpr int kMostOpenBlocks = 255;

/// The width of one unit of the lead line.
inline constexpr std::size_t kLeadUnitWidth = 5;

/// Appends OpenMarker: one more open block. A block beyond kMostOpenBlocks
/// raises "More than 255 blocks open at once", which ends the run: every
/// line would carry the whole lead line, and a runaway source would make
/// listings and cleaned copies of gigabytes.
inline void OpenLeadLine(std::string& lead_line) {
  if (lead_line.size() >= kMostOpenBlocks * kLeadUnitWidth) Raise(Condition::kTooManyOpenBlocks);
  lead_line.append(kOpenMarker, kLeadUnitWidth);
}

/// SetLastUnit for a unit shorter than a whole one.
void SetLastUnitInPart(std::string& lead_line, std::string_view unit);

/// Replaces the last five characters by the unit; the length stays. An
/// empty lead line has no unit and raises.
inline void SetLastUnit(std::string& lead_line, std::string_view unit) {
  // The markers are whole units: written over the last five characters in
  // place, never past them.
  if (lead_line.size() < kLeadUnitWidth || unit.size() < kLeadUnitWidth) {
    return SetLastUnitInPart(lead_line, unit);
  }
  std::memcpy(lead_line.data() + (lead_line.size() - kLeadUnitWidth), unit.data(), kLeadUnitWidth);
}

/// Drops the last unit; an empty lead line raises.
inline void CloseLeadLine(std::string& lead_line) {
  if (lead_line.size() < kLeadUnitWidth) Raise(Condition::kIllegalFunctionCall);
  lead_line.resize(lead_line.size() - kLeadUnitWidth);
}

}  // namespace strata
