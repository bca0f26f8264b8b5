#include "structure/lead_line.h"

#include <algorithm>
#include <cstddef>

#include "console/condition.h"
#include "listing/lead_line_state.h"

namespace strata {
namespace {

// A lead line shorter than one unit has no unit to change.
void RequireUnit(const std::string& lead_line) {
  if (lead_line.size() < kLeadUnitWidth) Raise(Condition::kIllegalFunctionCall);
}

}  // namespace

void SetLastUnitInPart(std::string& lead_line, std::string_view unit) {
  RequireUnit(lead_line);
  char* const last_unit = lead_line.data() + (lead_line.size() - kLeadUnitWidth);
  std::copy_n(unit.data(), std::min(unit.size(), kLeadUnitWidth), last_unit);
}

}  // namespace strata
