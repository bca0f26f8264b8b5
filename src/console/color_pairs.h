#pragma once
// The colour pairs the program paints with: a foreground and a background
// of the PC's text screen (foreground 0-15, or 16-31 to blink; background
// 0-7), by what they are used for.

namespace strata {

struct ColorPair {
  int foreground;
  int background;
};

/// Light cyan on blue: the window, the listing, the backdrop, the shaded bar.
inline constexpr ColorPair kListingColor{11, 1};
/// Bright white on blue: emphasised keywords and the backdrop's bold words.
inline constexpr ColorPair kEmphasisColor{15, 1};
/// Bright white on red: the status bar of a run.
inline constexpr ColorPair kStatusColor{15, 4};
/// Yellow on red: the messages at the end of a run.
inline constexpr ColorPair kNoticeColor{14, 4};
/// Black on light grey: the boxes, the prompt, the menu's items.
inline constexpr ColorPair kDialogColor{0, 7};
/// Light grey on black: the menu's selected item.
inline constexpr ColorPair kSelectedColor{7, 0};
/// Light grey on black: what the program leaves set when it ends.
inline constexpr ColorPair kPlainColor{7, 0};

}  // namespace strata
