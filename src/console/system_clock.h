#pragma once
// The host's clock in local time.

#include "console/ports.h"

namespace strata {

class SystemClock : public Clock {
 public:
  /// The local date and time of day, rounded to the nearest second.
  CivilTime Now() override;
};

}  // namespace strata
