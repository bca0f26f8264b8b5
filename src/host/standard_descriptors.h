#pragma once
// Standard input, output and error made valid before anything is opened.

namespace strata {

/// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so
/// that no file the program opens later is given one of them (and no
/// message or listing is written into it).
void OpenClosedStandardDescriptors();

}  // namespace strata
