#pragma once
// The three changes of the lead line: open a block, set the marker of the
// innermost block, close it. Each raises "Illegal function call" where the
// lead line has no unit to change, and then leaves it as it was.

#include <string>
#include <string_view>

namespace strata {

/// The most blocks that may be open at once.
inline constexpr int kMostOpenBlocks = 255;

/// Appends OpenMarker: one more open block. A block beyond kMostOpenBlocks
/// raises "More than 255 blocks open at once", which ends the run: every
/// line would carry the whole lead line, and a runaway source would make
/// listings and cleaned copies of gigabytes.
void OpenLeadLine(std::string& lead_line);

/// Replaces the last five characters by the unit; the length stays. An
/// empty lead line has no unit and raises.
void SetLastUnit(std::string& lead_line, std::string_view unit);

/// Drops the last unit; an empty lead line raises.
void CloseLeadLine(std::string& lead_line);

}  // namespace strata
