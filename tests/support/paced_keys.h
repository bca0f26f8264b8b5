#pragma once
// Keys that arrive while the program waits, for tests that must see what
// happens between two keys (a menu that does not redraw) or that a key
// typed ahead is thrown away while a later one is taken. Keys typed with
// Type are waiting at once, like ScriptedKeys; keys typed with TypeLater
// arrive one at a time, each once the program has polled the keyboard
// wait_polls times in a row without finding a byte.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/ports.h"
#include "program.h"
#include "support/memory_devices.h"

namespace strata::testing {

class PacedKeys : public KeySource {
 public:
  /// Bytes waiting at once, as a terminal sends them.
  void Type(std::string_view bytes);
  /// One key (its bytes) that arrives later, after the earlier late keys.
  void TypeLater(std::string_view bytes);

  std::optional<uint8_t> ReadByte() override;
  int64_t NowMs() override { return now_ms_; }
  void Idle() override { now_ms_ += step_ms; }

  /// True when every byte has been read.
  bool drained() const { return late_.empty() && bytes_.empty(); }

  /// Empty polls in a row before the next late key arrives (enough for a
  /// lone ESC to count as the ESC key first).
  int wait_polls = 100;
  int64_t step_ms = 5;
  /// Called just before each late key arrives.
  std::function<void()> on_arrival;

 private:
  std::deque<uint8_t> bytes_;
  std::deque<std::string> late_;
  int64_t now_ms_ = 0;
  int dry_reads_ = 0;
  int stuck_reads_ = 0;
};

/// A console over paced keys and the other memory devices, and a program.
struct PacedRig {
  PacedRig();
  MemoryDisplay display;
  PacedKeys keys;
  MemoryClock clock;
  MemoryPrinter printer;
  MemoryFileSystem files;
  Console console;
  Program program;
};

}  // namespace strata::testing
