#include "console/staged_files.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace strata {
namespace {

// A few slots of fixed size: a signal handler can read them without
// allocating. The program stages one cleaned copy at a time.
constexpr std::size_t kSlots = 4;
constexpr std::size_t kLongestPath = 4096;

struct Slot {
  std::atomic<bool> used{false};
  char path[kLongestPath];
};
std::array<Slot, kSlots> g_slots;

static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void NoteStagedFile(const std::string& path) {
  if (path.size() >= kLongestPath) return;
  for (Slot& slot : g_slots) {
    if (slot.used.load()) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    // Published only once the path is complete.
    slot.used.store(true);
    return;
  }
}

void ForgetStagedFile(const std::string& path) {
  for (Slot& slot : g_slots) {
    if (slot.used.load() && path == slot.path) slot.used.store(false);
  }
}

void RemoveStagedFiles() noexcept {
  for (Slot& slot : g_slots) {
    if (slot.used.exchange(false)) ::unlink(slot.path);
  }
}

}  // namespace strata
