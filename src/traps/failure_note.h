#pragma once
// Noting a failure on its way through: an action whose failure must not go
// unnoticed (a line of the cleaned copy that could not be made or written)
// runs here. The first failure is kept in the note and raised on, so the
// trap around it still decides what happens next. A failure that is only
// told (the printer's at the end of the menu's print job) is taken here.

#include <new>
#include <optional>
#include <utility>

#include "console/condition.h"

namespace strata {

/// Runs the action; a failure it raises is kept in note (unless one is
/// there already) and raised on. Running out of memory is "Out of string
/// space".
template <class Action>
void NotingFailure(std::optional<Failure>& note, Action&& action) {
  try {
    std::forward<Action>(action)();
  } catch (const Failure& failure) {
    if (!note) note = failure;
    throw;
  } catch (const std::bad_alloc&) {
    if (!note) note = Failure(Condition::kOutOfStringSpace);
    throw;
  }
}

/// Runs the action and gives back the condition it failed with, nothing
/// when it did not fail: for a failure that is told on the screen rather
/// than ending the program. Running out of memory is "Out of string space".
template <class Action>
std::optional<Condition> FailureOf(Action&& action) {
  try {
    std::forward<Action>(action)();
  } catch (const Failure& failure) {
    return failure.condition();
  } catch (const std::bad_alloc&) {
    return Condition::kOutOfStringSpace;
  }
  return std::nullopt;
}

}  // namespace strata
