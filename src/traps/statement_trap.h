#pragma once
// The statement trap: while one statement is laid out, a failing
// elementary action is abandoned (its target keeps its old value) and the
// layout goes on with the next action, without a word.

#include <utility>

#include "traps/condition.h"

namespace strata {

class StatementTrap {
 public:
  /// Runs one elementary action; a failure abandons it.
  template <class Action>
  void Step(Action&& action) {
    try {
      std::forward<Action>(action)();
    } catch (const Failure&) {
    }
  }

  /// Runs the test of a condition; a test that fails counts as holding, so
  /// the steps it governs are carried out.
  template <class Test>
  bool Holds(Test&& test) {
    try {
      return static_cast<bool>(std::forward<Test>(test)());
    } catch (const Failure&) {
      return true;
    }
  }
};

}  // namespace strata
