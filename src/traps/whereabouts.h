#pragma once
// Where the program is, for the fatal report.

namespace strata {

struct Whereabouts {
  /// A short description of the step ("reading the source file", ...).
  const char* stage = "starting up";
  /// The number of the source line being read, 0 outside a run.
  long source_line = 0;
};

}  // namespace strata
