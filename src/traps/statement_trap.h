#pragma once
// The statement trap: while one statement is laid out, a failing
// elementary action is abandoned (its target keeps its old value) and the
// layout goes on with the next action, without a word.
//
// The trap is armed by making one and disarmed when it goes out of scope:
// LayoutStatement holds one for the length of a statement, and every step
// of the layout that can fail takes it by reference. An elementary action
// (one assignment, one change of the lead line, one emitted line, one call)
// is written as a lambda handed to Step; the tests that decide which steps
// run are plain conditions, since none of them can fail. A failure inside a called procedure (EmitLine and what it calls)
// abandons the rest of that call, since the whole call is the action.
//
// Running out of memory is the "Out of string space" condition and is
// swallowed like the others. A condition that ends the run (more blocks
// open than any program has) and anything that is not a failure condition
// (a break request, a test's own signals) pass through.
//
// An action that computes a value must compute it completely before it
// stores it (`x = Compute();`, never a member-by-member update), so that a
// failure leaves its target as it was.

#include <new>
#include <utility>

#include "console/condition.h"

namespace strata {

class StatementTrap {
 public:
  StatementTrap() = default;
  StatementTrap(const StatementTrap&) = delete;
  StatementTrap& operator=(const StatementTrap&) = delete;

  /// Runs one elementary action; a failure abandons it and is swallowed.
  template <class Action>
  void Step(Action&& action) {
    try {
      std::forward<Action>(action)();
    } catch (const Failure& failure) {
      if (EndsTheRun(failure.condition())) throw;
    } catch (const std::bad_alloc&) {
    }
  }
};

}  // namespace strata
