#include "host/staged_files.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace strata {
namespace {

// Slots of fixed size: a signal handler can read them without allocating.
// Enough for one staged file per thread of a formatter over every core.
constexpr std::size_t kSlots = 256;
constexpr std::size_t kLongestPath = 4096;

// A slot is claimed before its path is written and published after, so two
// threads never share one and a handler never reads a path half written.
enum SlotState : int { kFree, kClaimed, kNoted };

struct Slot {
  std::atomic<int> state{kFree};
  char path[kLongestPath];
};
constinit std::array<Slot, kSlots> g_slots{};

static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kCleanupSignals[] = {SIGHUP, SIGINT, SIGTERM};

void RemoveAndReraise(int signal_number) {
  RemoveStagedFiles();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal_number, &fallback, nullptr);
  ::raise(signal_number);
}

}  // namespace

void NoteStagedFile(const std::string& path) {
  if (path.size() >= kLongestPath) return;
  for (Slot& slot : g_slots) {
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kClaimed)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.state.store(kNoted);
    return;
  }
}

void ForgetStagedFile(const std::string& path) {
  for (Slot& slot : g_slots) {
    if (slot.state.load() != kNoted || path != slot.path) continue;
    int expected = kNoted;
    // A staged name is made once (mkostemp): no other slot holds it.
    if (slot.state.compare_exchange_strong(expected, kFree)) return;
  }
}

void RemoveStagedFiles() noexcept {
  for (Slot& slot : g_slots) {
    int expected = kNoted;
    if (slot.state.compare_exchange_strong(expected, kFree)) ::unlink(slot.path);
  }
}

void RemoveStagedFilesOnSignals() {
  for (int signal_number : kCleanupSignals) {
    struct sigaction current {};
    ::sigaction(signal_number, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveAndReraise;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace strata
