#include "structure/lead_line.h"

#include "console/condition.h"
#include "console/text_rules.h"
#include "listing/lead_line_state.h"

namespace strata {
namespace {

constexpr int kUnitWidth = 5;

int Length(const std::string& s) { return static_cast<int>(s.size()); }

}  // namespace

void OpenLeadLine(std::string& lead_line) {
  if (Length(lead_line) >= kMostOpenBlocks * kUnitWidth) Raise(Condition::kTooManyOpenBlocks);
  lead_line = Join(lead_line, kOpenMarker);
}

void SetLastUnit(std::string& lead_line, std::string_view unit) {
  // The unit starts at position length - 4, which is below 1 when the lead
  // line is empty.
  Overwrite(lead_line, Length(lead_line) - kUnitWidth + 1, unit);
}

void CloseLeadLine(std::string& lead_line) {
  lead_line = Left(lead_line, Length(lead_line) - kUnitWidth);
}

}  // namespace strata
