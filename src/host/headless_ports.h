#pragma once
// The ports of a console without a terminal, for the batch commands: the
// screen model is kept but shown nowhere, no key is ever typed, and an idle
// loop does not rest. The program's runs then go from the first line to
// the last without waiting for anything.

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/ports.h"

namespace strata {

class NoDisplay : public Display {
 public:
  void Present(ScreenModel& screen, bool urgent) override;
  bool Shown() const override { return false; }
};

class NoKeys : public KeySource {
 public:
  std::optional<uint8_t> ReadByte() override { return std::nullopt; }
  int64_t NowMs() override;
  void Idle() override {}
  bool Typed() const override { return false; }
};

/// The printer of a command that prints nothing: never there.
class NoPrinter : public PrinterPort {
 public:
  void Send(std::string_view bytes) override;
};

}  // namespace strata
