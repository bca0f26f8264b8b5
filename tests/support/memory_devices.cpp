#include "support/memory_devices.h"

namespace strata::testing {

void MemoryDisplay::Present(ScreenModel& screen, bool urgent) {
  screen.TakeScrolls();
  screen.TakeBeeps();
  ++presents;
  if (urgent) ++urgent_presents;
  if (urgent && on_urgent_present) on_urgent_present(screen);
}

void ScriptedKeys::Type(std::string_view typed) {
  for (char c : typed) bytes_.push_back(static_cast<uint8_t>(c));
}

std::optional<uint8_t> ScriptedKeys::ReadByte() {
  now_ms_ += step_ms;
  if (bytes_.empty()) {
    if (++dry_reads_ > dry_limit) throw OutOfKeys{};
    return std::nullopt;
  }
  dry_reads_ = 0;
  uint8_t b = bytes_.front();
  bytes_.pop_front();
  return b;
}

CivilTime MemoryClock::Now() {
  CivilTime now = time;
  fraction_ms_ += step_ms;
  // At the default 100 ms the tenth read completes a second, which the eleventh returns; steps
  // above a second need the loop.
  while (fraction_ms_ >= 1000) {
    fraction_ms_ -= 1000;
    // Seconds roll over into minutes and hours; the date stays.
    if (++time.second == 60) {
      time.second = 0;
      if (++time.minute == 60) {
        time.minute = 0;
        time.hour = (time.hour + 1) % 24;
      }
    }
  }
  return now;
}

void MemoryPrinter::Send(std::string_view sent) {
  for (char c : sent) {
    if (fail_after && bytes.size() >= *fail_after) Raise(fail_with);
    bytes.push_back(c);
  }
}

Rig::Rig() : console(Ports{display, keys, clock, printer, files}), program(console) {
  clock.time = CivilTime{1993, 12, 20, 10, 0, 0};
}

}  // namespace strata::testing
