#include "host/headless_ports.h"

#include <chrono>

#include "console/condition.h"
#include "console/screen_model.h"

namespace strata {

void NoDisplay::Present(ScreenModel& screen, bool /*urgent*/) {
  // What a display would have taken is dropped, so it does not pile up.
  screen.TakeScrolls();
  screen.TakeBeeps();
}

int64_t NoKeys::NowMs() {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  return std::chrono::duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void NoPrinter::Send(std::string_view /*bytes*/) { Raise(Condition::kDeviceUnavailable); }

}  // namespace strata
