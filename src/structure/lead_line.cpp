#include "structure/lead_line.h"

#include <algorithm>
#include <cstddef>

#include "console/condition.h"
#include "listing/lead_line_state.h"

namespace strata {
namespace {

constexpr std::size_t kUnitWidth = 5;

// A lead line shorter than one unit has no unit to change.
void RequireUnit(const std::string& lead_line) {
  if (lead_line.size() < kUnitWidth) Raise(Condition::kIllegalFunctionCall);
}

}  // namespace

void OpenLeadLine(std::string& lead_line) {
  if (lead_line.size() >= kMostOpenBlocks * kUnitWidth) Raise(Condition::kTooManyOpenBlocks);
  lead_line.append(kOpenMarker);
}

void SetLastUnit(std::string& lead_line, std::string_view unit) {
  // The unit is written over the last five characters, never past them.
  RequireUnit(lead_line);
  std::copy_n(unit.data(), std::min(unit.size(), kUnitWidth),
              lead_line.begin() + static_cast<std::ptrdiff_t>(lead_line.size() - kUnitWidth));
}

void CloseLeadLine(std::string& lead_line) {
  RequireUnit(lead_line);
  lead_line.resize(lead_line.size() - kUnitWidth);
}

}  // namespace strata
