/*
 * Pins down the lead line as a stack of five-character units: opening appends one, setting
 * overwrites the innermost, closing drops it, and units further out stay as they were.
 */
#include "structure/lead_line.h"

#include <gtest/gtest.h>

#include <string>

#include "listing/lead_line_state.h"
#include "console/condition.h"

namespace strata {
namespace {

TEST(LeadLineTest, OpenSetAndCloseWorkOnTheInnermostUnit) {
  std::string lead;
  OpenLeadLine(lead);
  EXPECT_EQ(lead, kOpenMarker);
  // The outer unit has to be changed before the next open, because SetLastUnit reaches only the
  // last unit.
  SetLastUnit(lead, kContinueMarker);
  OpenLeadLine(lead);
  EXPECT_EQ(lead, std::string(kContinueMarker) + kOpenMarker);
  SetLastUnit(lead, kBranchMarker);
  EXPECT_EQ(lead, std::string(kContinueMarker) + kBranchMarker);
  SetLastUnit(lead, kCloseMarker);
  CloseLeadLine(lead);
  EXPECT_EQ(lead, kContinueMarker);
  CloseLeadLine(lead);
  EXPECT_EQ(lead, "");
}

TEST(LeadLineTest, AnEmptyLeadLineHasNoUnitToSetOrClose) {
  std::string lead;
  EXPECT_THROW(SetLastUnit(lead, kCloseMarker), Failure);
  EXPECT_THROW(CloseLeadLine(lead), Failure);
  EXPECT_EQ(lead, "");
}

TEST(LeadLineTest, BlankedLeadLineKeepsItsLengthThroughTheChanges) {
  // In the clean modes the lead line is all blanks; only its length counts.
  std::string lead(10, ' ');
  // Ten blanks are two units, so only characters 5 to 9 change.
  SetLastUnit(lead, kOpenMarker);
  EXPECT_EQ(lead, std::string(5, ' ') + kOpenMarker);
  CloseLeadLine(lead);
  EXPECT_EQ(lead, std::string(5, ' '));
}

}  // namespace
}  // namespace strata
