#pragma once
// The runs of one colour that a listing's text shows on the screen: the
// printer codes ESC E and ESC F around its keywords switch the screen to
// the emphasis colours and back.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace strata {

/// The colours the screen takes before a run of text.
enum class RunColour : uint8_t {
  /// As they are.
  kKeep,
  /// The listing colours, light cyan on blue.
  kListing,
  /// The emphasis colours, bright white on blue.
  kEmphasis,
};

/// A run of the screen: the colour change, then the bytes of text from
/// `from` on.
struct ScreenRun {
  RunColour colour = RunColour::kKeep;
  std::size_t from = 0;
  std::size_t length = 0;
};

/// Hands `take` the screen runs of a piece as KEYWORDS rebuilt it, in
/// order: the two bytes of an ESC pair are left out; ESC E switches to the
/// emphasis colours, ESC F back to the listing colours, an ESC before any
/// other byte changes nothing. The byte that follows a pair is always
/// shown, even another ESC.
template <typename Take>
void ForEachScreenRun(std::string_view text, Take&& take) {
  constexpr char kEscape = 27;
  ScreenRun run;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t esc = text.find(kEscape, at);
    if (esc == std::string_view::npos) break;
    if (esc > run.from) run.length = esc - run.from;
    if (run.length > 0 || run.colour != RunColour::kKeep) take(run);
    run = ScreenRun{};
    if (esc + 1 < text.size()) {
      if (text[esc + 1] == 'E') run.colour = RunColour::kEmphasis;
      if (text[esc + 1] == 'F') run.colour = RunColour::kListing;
    }
    run.from = esc + 2;
    at = esc + 3;
  }
  if (text.size() > run.from) run.length = text.size() - run.from;
  if (run.length > 0 || run.colour != RunColour::kKeep) take(run);
}

}  // namespace strata
