#include "console/console.h"

#include <algorithm>
#include <cstdio>

namespace strata {
namespace {

// Empty polls in a row, with nothing drawn between them, after which a
// polling loop counts as idle and may rest.
constexpr int kIdleAfterPolls = 64;

// The shortest time between two reads of the terminal.
constexpr int64_t kReadIntervalMs = 1;

// The most polls of the reading loop made in a row without the clock: at
// about 300 ns a source line a key waits some 20 microseconds longer. A
// clock read at every poll cost the menu's screen job 7 M of its 219 M
// instructions (bench ScreenJob) and 7 % of its time (ScreenJobAgainstPrint
// 2.32 to 2.14 times the print job).
constexpr int kLongestSkip = 63;

std::string TwoDigits(int n) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", n % 100);
  return buffer;
}

}  // namespace

Console::Console(Ports ports)
    : ports_(ports),
      screen_shown_(ports.display.Shown()),
      keys_typed_(ports.keys.Typed()),
      printer_(ports.printer),
      files_(ports.files) {}

void Console::PutText(std::string_view text) { Screen().PutText(text); }

void Console::PresentBetweenLines() {
  lines_since_present_ = 0;
  ports_.display.Present(Screen(), false);
}

void Console::PutLine(std::string_view text) {
  Screen().PutText(text);
  EndLine();
}

Key Console::PollKeyboard() {
  // One clock read serves the whole poll. The reading loop polls once per
  // source line, thousands of times a second: the terminal is read, and
  // the display offered a frame, at most once a millisecond, which no one
  // typing a key can tell.
  // Without a keyboard there is nothing to read and no key to wait for:
  // the poll only keeps the display and the printer up to date.
  bool due = false;
  if (keys_typed_) {
    const int64_t now = ports_.keys.NowMs();
    due = now - last_read_ms_ >= kReadIntervalMs;
    // The reading loop polls for every source line, thousands of times a
    // millisecond: while the clock keeps finding no read due, the next polls
    // do without it (PollFindsNoKey), more of them each time.
    if (!due && lines_read_ != idle_lines_read_) {
      skip_span_ = std::min(2 * skip_span_ + 1, kLongestSkip);
    } else {
      skip_span_ = 0;
    }
    reads_to_skip_ = skip_span_;
    // The window is looked at when the keys are read, at most once a
    // millisecond; while it is too small the program waits here.
    if (!window_fits_ || (due && !ports_.display.CheckWindow())) return WaitForRoom();
    if (due) {
      last_read_ms_ = now;
      // Take in whatever the terminal has sent, then ask for a complete key.
      while (std::optional<uint8_t> byte = ports_.keys.ReadByte()) decoder_.Feed(*byte, now);
    }
    if (std::optional<Key> key = decoder_.Next(now)) {
      idle_polls_ = 0;
      return *key;
    }
  }
  // A poll that finds no key, with nothing drawn and no line read since the
  // last poll, means the program is waiting: the display must be up to date
  // now. A poll in the reading loop (once per source line, also for a blank
  // line that draws nothing) only lets the display catch up at its own pace,
  // so a fast listing is not sent line by line, and never rests.
  const bool waiting = SeenVersion() == idle_version_ && lines_read_ == idle_lines_read_;
  if (waiting || due) {
    ports_.display.Present(Screen(), waiting);
    lines_since_present_ = 0;
  }
  if (waiting) printer_.Flush();
  if (!waiting) {
    idle_version_ = SeenVersion();
    idle_lines_read_ = lines_read_;
    idle_polls_ = 0;
  } else if (++idle_polls_ > kIdleAfterPolls) {
    ports_.keys.Idle();
  }
  return Key();
}

Key Console::WaitForRoom() {
  window_fits_ = false;
  for (;;) {
    const int64_t now = ports_.keys.NowMs();
    last_read_ms_ = now;
    while (std::optional<uint8_t> byte = ports_.keys.ReadByte()) decoder_.Feed(*byte, now);
    while (std::optional<Key> key = decoder_.Next(now)) {
      if (*key == "\x1b" || *key == "\x03") return *key;
    }
    if (ports_.display.CheckWindow()) {
      window_fits_ = true;
      Present();
      return Key();
    }
    ports_.keys.Idle();
  }
}

std::string Console::ReadTypedLine(std::string_view prompt) {
  Screen().PutText(prompt);
  Screen().ShowCursor(true);
  std::string typed;
  for (;;) {
    Key key = PollKey();
    if (key.empty()) continue;
    if (key.size() == 2) continue;  // arrows and function keys do nothing here
    uint8_t byte = static_cast<uint8_t>(key[0]);
    if (byte == 13) break;
    if (byte == 3) {
      Screen().PutText("*Break*");
      Present();
      throw BreakRequest{};
    }
    if (byte == 8) {
      if (!typed.empty() && (Screen().col() > 1 || Screen().row() > 1)) {
        typed.pop_back();
        // Step back over the last character and blank it; a line that
        // folded onto the next row steps back to the end of the row above.
        int row = Screen().row();
        int col = Screen().col() - 1;
        if (col < 1) {
          --row;
          col = ScreenModel::kCols;
        }
        Screen().SetCursor(row, col);
        Screen().PutText(" ");
        Screen().SetCursor(row, col);
      }
      continue;
    }
    if (byte < 32 || typed.size() >= 255) continue;
    typed.push_back(static_cast<char>(byte));
    Screen().PutText(key);
  }
  Screen().ShowCursor(false);
  Screen().EndLine();
  Present();
  return typed;
}

std::optional<std::string> Console::ReadTypedField(std::string_view prompt, int last_column) {
  Screen().PutText(prompt);
  const int row = Screen().row();
  const int first_column = std::min(Screen().col(), last_column);
  // One cell stays free for the cursor behind the text.
  const std::size_t width = static_cast<std::size_t>(std::max(1, last_column - first_column));
  std::string typed;
  const auto show = [&] {
    const std::size_t shown = std::min(typed.size(), width);
    std::string field = typed.substr(typed.size() - shown);
    field.append(width + 1 - shown, ' ');
    Screen().SetCursor(row, first_column);
    Screen().PutText(field);
    Screen().SetCursor(row, first_column + static_cast<int>(shown));
  };
  show();
  Screen().ShowCursor(true);
  for (;;) {
    Key key = PollKey();
    if (key.empty() || key.size() == 2) continue;  // arrows and function keys do nothing
    const auto byte = static_cast<uint8_t>(key[0]);
    if (byte == 13) break;
    if (byte == 27) {
      Screen().ShowCursor(false);
      Present();
      return std::nullopt;
    }
    if (byte == 3) {
      Screen().PutText("*Break*");
      Present();
      throw BreakRequest{};
    }
    if (byte == 8) {
      if (!typed.empty()) typed.pop_back();
    } else if (byte >= 32 && typed.size() < 255) {
      typed.push_back(static_cast<char>(byte));
    } else {
      continue;
    }
    show();
  }
  Screen().ShowCursor(false);
  Screen().EndLine();
  Present();
  return typed;
}

std::string Console::TimeText() {
  CivilTime now = ports_.clock.Now();
  return TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
}

std::string Console::DateText() {
  const CivilTime now = ports_.clock.Now();
  // Each number within its digits, as a printf would give it.
  const auto digit = [](int n, int place) { return static_cast<char>('0' + n / place % 10); };
  const int month = now.month % 100;
  const int day = now.day % 100;
  const int year = now.year % 10000;
  if (month < 0 || day < 0 || year < 0) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", month, day, year);
    return buffer;
  }
  return {digit(month, 10), digit(month, 1), '-',
          digit(day, 10), digit(day, 1), '-',
          digit(year, 1000), digit(year, 100), digit(year, 10), digit(year, 1)};
}

}  // namespace strata
