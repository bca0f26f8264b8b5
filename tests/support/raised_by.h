#pragma once
// The condition a call raises, for tests of the devices' failures.

#include <optional>

#include "console/condition.h"

namespace strata::testing {

/// The condition the action raises, or nothing when it ends normally.
template <typename Action>
std::optional<Condition> RaisedBy(Action action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.condition();
  }
  return std::nullopt;
}

}  // namespace strata::testing
