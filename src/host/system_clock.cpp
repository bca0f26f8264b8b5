/*
 * Parses the fixed-date setting strictly and serves clock readings whose date and time of day may
 * come from different moments, converting once per rounded second.
 */
#include "host/system_clock.h"

#include <time.h>

#include <cstdlib>
#include <string_view>

namespace strata {

DateSetting SourceDateEpoch() {
  DateSetting setting;
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (value == nullptr || value[0] == '\0') return setting;
  // 9999-12-31 23:59:59 UTC: the headers have four digits for the year.
  constexpr int64_t kLatest = 253402300799;
  int64_t seconds = 0;
  for (std::string_view digits = value; char c : digits) {
    // Testing the bound before each multiplication keeps the sum below about 2.6e12, so a digit
    // string of any length cannot overflow.
    if (c < '0' || c > '9' || seconds > kLatest) {
      setting.malformed = true;
      return setting;
    }
    seconds = seconds * 10 + (c - '0');
  }
  // The loop tests only the digits before the current one, so a value pushed past the limit by its
  // last digit is caught here.
  if (seconds > kLatest) {
    setting.malformed = true;
    return setting;
  }
  setting.epoch = seconds;
  return setting;
}

CivilTime SystemClock::Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Half a second rounds up: 10.5 s gives 11, 10.499 s gives 10.
  time_t seconds = now.tv_sec + (now.tv_nsec >= 500'000'000 ? 1 : 0);
  if (last_second_ == seconds) return last_time_;
  tm local{};
  ::localtime_r(&seconds, &local);
  tm date = local;
  if (date_epoch_) {
    const time_t fixed = static_cast<time_t>(*date_epoch_);
    ::gmtime_r(&fixed, &date);
  }
  CivilTime civil;
  civil.year = date.tm_year + 1900;
  civil.month = date.tm_mon + 1;
  civil.day = date.tm_mday;
  civil.hour = local.tm_hour;
  civil.minute = local.tm_min;
  civil.second = local.tm_sec;
  last_second_ = seconds;
  last_time_ = civil;
  return civil;
}

}  // namespace strata
