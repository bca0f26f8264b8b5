/*
 * Reads the real-time clock and splits it into local calendar fields.
 */
#include "console/system_clock.h"

#include <time.h>

namespace strata {

CivilTime SystemClock::Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Rounding before the split lets 23:59:59.6 carry into the next day's 00:00:00.
  time_t seconds = now.tv_sec + (now.tv_nsec >= 500'000'000 ? 1 : 0);
  tm local{};
  ::localtime_r(&seconds, &local);
  CivilTime civil;
  civil.year = local.tm_year + 1900;
  civil.month = local.tm_mon + 1;
  civil.day = local.tm_mday;
  civil.hour = local.tm_hour;
  civil.minute = local.tm_min;
  civil.second = local.tm_sec;
  return civil;
}

}  // namespace strata
