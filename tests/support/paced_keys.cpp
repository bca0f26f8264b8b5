#include "support/paced_keys.h"

namespace strata::testing {
namespace {

// Empty polls with nothing left to arrive after which the test is taken to
// be waiting for a key it never typed.
constexpr int kStuckLimit = 200000;

}  // namespace

void PacedKeys::Type(std::string_view typed) {
  for (char c : typed) bytes_.push_back(static_cast<uint8_t>(c));
}

void PacedKeys::TypeLater(std::string_view typed) { late_.emplace_back(typed); }

std::optional<uint8_t> PacedKeys::ReadByte() {
  now_ms_ += step_ms;
  if (bytes_.empty() && !late_.empty() && ++dry_reads_ >= wait_polls) {
    dry_reads_ = 0;
    if (on_arrival) on_arrival();
    Type(late_.front());
    late_.pop_front();
  }
  if (bytes_.empty()) {
    if (late_.empty() && ++stuck_reads_ > kStuckLimit) throw OutOfKeys{};
    return std::nullopt;
  }
  dry_reads_ = 0;
  stuck_reads_ = 0;
  uint8_t b = bytes_.front();
  bytes_.pop_front();
  return b;
}

PacedRig::PacedRig() : console(Ports{display, keys, clock, printer, files}), program(console) {
  clock.time = CivilTime{1993, 12, 20, 10, 0, 0};
}

}  // namespace strata::testing
