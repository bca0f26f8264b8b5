#include "ui/widgets.h"

#include <algorithm>
#include <cstddef>

#include "console/box_chars.h"
#include "console/console.h"
#include "console/text_rules.h"

namespace strata {
namespace {

// A shadow keeps the cell's character and blink bit, turns its background
// black and drops the foreground's intensity.
constexpr uint8_t kShadowMask = 0x87;

// The keys the menu answers to.
const Key kUpKey("\0H", 2);
const Key kDownKey("\0P", 2);
const Key kEnterKey("\r", 1);

void Darken(Console& console, int row, int col) {
  console.WriteAttribute(row, col, console.ReadAttribute(row, col) & kShadowMask);
}

// One line of a box: the left edge, w fill characters, the right edge.
Text BoxLine(char left_edge, char fill, char right_edge, int w) {
  Text line(1, left_edge);
  line += Repeat(w, fill);
  line += right_edge;
  return line;
}

}  // namespace

void DrawBox(Console& console, int left, int top, int right, int bottom, ColorPair color,
             int shadow) {
  if (left < 1 || top < 1 || right > 80 || bottom > 25) return;
  // The shadow lies two columns right of the frame and one row below it;
  // where that would leave the screen the frame is drawn without it.
  bool shaded = shadow == 1 && right <= 78 && bottom <= 24;
  if (right - left < 2 || bottom - top < 2) return;

  console.SetColor(color);
  const int w = right - left - 1;
  console.SetCursor(top, left);
  console.PutText(BoxLine(kBoxTopLeft, kBoxHorizontal, kBoxTopRight, w));
  const Text middle = BoxLine(kBoxVertical, ' ', kBoxVertical, w);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    console.SetCursor(row, left);
    console.PutText(middle);
    if (shaded) {
      Darken(console, row, right + 1);
      Darken(console, row, right + 2);
    }
  }
  console.SetCursor(bottom, left);
  console.PutText(BoxLine(kBoxBottomLeft, kBoxHorizontal, kBoxBottomRight, w));
  if (shaded) {
    Darken(console, bottom, right + 1);
    Darken(console, bottom, right + 2);
    for (int col = left + 1; col <= right + 2; ++col) Darken(console, bottom + 1, col);
  }
}

void CenterText(Console& console, int row, const std::string& text) {
  const int n = static_cast<int>(text.size());
  const int col = std::max(1, RoundToInt((80 - n) / 2.0));
  console.SetCursor(row, col);
  console.PutText(text);
}

int MenuPick(Console& console, int row, int col, const std::vector<std::string>& items, int count) {
  // Items are numbered from 1 and stored from the vector's first element;
  // numbers past its end stand for empty texts.
  auto item = [&items](int i) -> std::string_view {
    return static_cast<std::size_t>(i) <= items.size() ? std::string_view(items[i - 1])
                                                       : std::string_view();
  };
  const int centre_col = col < 1 ? 40 : col;
  const int centre_row = row < 1 ? 12 : row;

  int longest = 0;
  for (int i = 1; i <= count; ++i) longest = std::max(longest, static_cast<int>(item(i).size()));
  const int width = longest + 4;

  // Each item centred in the inside width, the odd blank going before it
  // or after it as the rounding of the half falls.
  std::vector<Text> shown;
  for (int i = 1; i <= count; ++i) {
    const int d = width - static_cast<int>(item(i).size());
    const int before = RoundToInt(d / 2.0);
    shown.push_back(Repeat(before, ' ') + Text(item(i)) + Repeat(d - before, ' '));
  }

  const int top = RoundToInt(centre_row - (count + 2) / 2.0);
  const int left = RoundToInt(centre_col - (width + 2) / 2.0);
  const int bottom = count + top + 1;
  const int right = width + left + 1;
  DrawBox(console, left, top, right, bottom, kDialogColor, 1);

  int selected = 1;
  for (;;) {
    for (int i = 1; i <= count; ++i) {
      console.SetColor(i == selected ? kSelectedColor : kDialogColor);
      console.SetCursor(top + i, left + 1);
      console.PutText(shown[i - 1]);
    }
    // Keys that change nothing are dropped without drawing anything.
    for (;;) {
      const Key key = console.PollKey();
      if (key.empty()) continue;
      if (key == kEnterKey) return selected;
      if (key == kUpKey && selected > 1) {
        --selected;
        break;
      }
      if (key == kDownKey && selected < count) {
        ++selected;
        break;
      }
    }
  }
}

void WaitKey(Console& console) {
  while (console.PollKey().empty()) {
  }
}

void WaitSeconds(Console& console, int count) {
  // Only the clock is watched: keys typed meanwhile stay waiting.
  console.Present();
  int n = 0;
  Text last;
  for (;;) {
    while (console.TimeText() == last) console.Idle();
    ++n;
    last = console.TimeText();
    if (n > count) return;
  }
}

}  // namespace strata
