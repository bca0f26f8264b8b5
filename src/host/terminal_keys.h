#pragma once
// The keyboard of a terminal in raw mode: the bytes typed, read from
// standard input without ever waiting.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/ports.h"

namespace strata {

class TerminalKeys : public KeySource {
 public:
  /// Pre: fd is a terminal in raw mode with reads that return at once.
  explicit TerminalKeys(int fd) : fd_(fd) {}

  std::optional<uint8_t> ReadByte() override;
  int64_t NowMs() override;
  /// Sleeps until a byte arrives, at most kIdleMs.
  void Idle() override;
  /// True when the bytes typed and not yet read hold an ESC of its own (not
  /// the start of an arrow or function key). Nothing is taken from the
  /// program: the bytes stay to be read. For a wait elsewhere (the printer)
  /// that ESC should cut short.
  bool EscWaiting();

  static constexpr int kIdleMs = 10;

 private:
  /// A terminal that is gone ends the program as a hang-up would.
  [[noreturn]] void HangUp();

  int fd_;
  std::array<uint8_t, 256> buffer_{};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

}  // namespace strata
