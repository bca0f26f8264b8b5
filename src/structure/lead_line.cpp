#include "structure/lead_line.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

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
  char* const last_unit = lead_line.data() + (lead_line.size() - kUnitWidth);
  if (unit.size() >= kUnitWidth) {
    // The markers are whole units: a copy of a fixed length, made inline.
    std::memcpy(last_unit, unit.data(), kUnitWidth);
  } else {
    std::copy_n(unit.data(), unit.size(), last_unit);
  }
}

void CloseLeadLine(std::string& lead_line) {
  RequireUnit(lead_line);
  lead_line.resize(lead_line.size() - kUnitWidth);
}

}  // namespace strata
