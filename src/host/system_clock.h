#pragma once
// The host's clock: the time of day in local time, and the date in local
// time or, when SOURCE_DATE_EPOCH is set (the reproducible-builds
// convention), the UTC date of that moment, so that page headers can be
// made the same on every run.

#include <cstdint>
#include <optional>

#include "console/ports.h"

namespace strata {

/// The value of SOURCE_DATE_EPOCH.
struct DateSetting {
  /// Seconds since 1970-01-01 00:00 UTC; nothing when unset or empty.
  std::optional<int64_t> epoch;
  /// Set but not a whole number of seconds from 0 to the end of year 9999.
  bool malformed = false;
};
DateSetting SourceDateEpoch();

/// What is wrong with a malformed SOURCE_DATE_EPOCH.
inline constexpr const char* kMalformedDateSetting =
    "not a whole number of seconds since 1970-01-01";

class SystemClock : public Clock {
 public:
  /// With a date epoch, Now's date is the UTC date of that moment.
  explicit SystemClock(std::optional<int64_t> date_epoch = std::nullopt)
      : date_epoch_(date_epoch) {}
  /// The local time of day, rounded to the nearest second, with the local
  /// date or the date of the date epoch. The time of day keeps running
  /// either way: the waits of the menu count its seconds.
  CivilTime Now() override;

 private:
  std::optional<int64_t> date_epoch_;
  // The last second asked for and what it gave: the page headers of a
  // fast listing ask many times a second.
  std::optional<int64_t> last_second_;
  CivilTime last_time_;
};

}  // namespace strata
