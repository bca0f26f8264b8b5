#pragma once
// The screen widgets the menu, the prompt and the messages are built from.

#include <string>
#include <vector>

#include "console/color_pairs.h"

namespace strata {

class Console;

/// A double-line box from (left, top) to (right, bottom) in the colour,
/// with a drop shadow when shadow is 1. The colour stays set.
void DrawBox(Console& console, int left, int top, int right, int bottom, ColorPair color,
             int shadow);
/// Prints the text centred on the 80 columns of the row, in the current colour.
void CenterText(Console& console, int row, const std::string& text);
/// A boxed menu of items 1 to count centred on (row, col) (a centre below 1
/// means row 12 or column 40); item i is items[i - 1]. Up and Down move the
/// reverse-video selection (no wrap-around), Enter returns the item chosen,
/// every other key is ignored.
int MenuPick(Console& console, int row, int col, const std::vector<std::string>& items, int count);
/// Waits for any key and drops it.
void WaitKey(Console& console);
/// Returns at the count-th change of the clock's seconds.
void WaitSeconds(Console& console, int count);

}  // namespace strata
