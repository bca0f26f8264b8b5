#pragma once
// In-memory devices for tests: scripted keys, a clock the test sets (and
// that moves on by itself while the program polls it), a printer buffer
// that can be made to fail, a display that only counts its updates, and
// the file system in memory.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/condition.h"
#include "console/console.h"
#include "console/ports.h"
#include "intake/listing_run.h"
#include "program.h"
#include "support/memory_file_system.h"

namespace strata::testing {

class MemoryDisplay : public Display {
 public:
  void Present(ScreenModel& screen, bool urgent) override;
  int presents = 0;
  int urgent_presents = 0;
  /// Called with the screen at every urgent update (before each wait), so a
  /// test can see what was shown for a moment only.
  std::function<void(const ScreenModel&)> on_urgent_present;
};

/// Keys typed by the test. Every ReadByte or Idle moves the millisecond
/// clock on by step_ms, so a lone ESC becomes the ESC key after a few polls.
class ScriptedKeys : public KeySource {
 public:
  /// Bytes as a terminal would send them ("\x1b[A" is the up arrow).
  void Type(std::string_view bytes);
  std::optional<uint8_t> ReadByte() override;
  int64_t NowMs() override { return now_ms_; }
  void Idle() override { now_ms_ += step_ms; ++idles; }
  /// Moves the clock on without reading.
  void Advance(int64_t ms) { now_ms_ += ms; }
  bool empty() const { return bytes_.empty(); }

  int64_t step_ms = 5;
  int idles = 0;
  /// When the script has run dry this many times in a row the test is
  /// stuck waiting for a key that never comes: ReadByte throws
  /// OutOfKeys so that a test fails instead of hanging.
  int dry_limit = 200000;

 private:
  std::deque<uint8_t> bytes_;
  int64_t now_ms_ = 0;
  int dry_reads_ = 0;
};

/// Thrown by ScriptedKeys when a test waits for keys it never typed.
struct OutOfKeys {};

/// A clock that moves on by step_ms milliseconds every time it is read.
class MemoryClock : public Clock {
 public:
  CivilTime Now() override;
  CivilTime time;  // the time at the next read
  int step_ms = 100;

 private:
  int64_t fraction_ms_ = 0;
};

/// The printer as a byte buffer. With fail_after set, the byte at that
/// offset and every later one is refused with fail_with.
class MemoryPrinter : public PrinterPort {
 public:
  void Send(std::string_view bytes) override;
  /// Notes how many bytes had been sent when each job ended.
  void EndJob() override { job_ends.push_back(bytes.size()); }
  std::string Name() const override { return name; }
  std::string bytes;
  /// What the printer is called (a path, or "|" and a command).
  std::string name;
  std::vector<std::size_t> job_ends;
  std::optional<std::size_t> fail_after;
  Condition fail_with = Condition::kOutOfPaper;
};

/// Why the clean run that ended last did not save its copy, as row 23 of
/// its closing screen says; empty when it says nothing of that.
inline std::string CleanCopyFailureShown(const ScreenModel& screen) {
  std::string row;
  for (int col = 1; col <= ScreenModel::kCols; ++col)
    row += static_cast<char>(screen.At(23, col).ch);
  constexpr std::string_view kNotSaved = "YOUR CLEANED FILE COULD NOT BE SAVED: ";
  const std::size_t at = row.find(kNotSaved);
  if (at == std::string::npos) return "";
  row.erase(0, at + kNotSaved.size());
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

/// A console over the memory devices, a program state over it and a run
/// over the program, as a run stands before its first line.
struct Rig {
  Rig();
  MemoryDisplay display;
  ScriptedKeys keys;
  MemoryClock clock;
  MemoryPrinter printer;
  MemoryFileSystem files;
  Console console;
  Program program;

  /// The run over the program, made at its first use, with the modes as
  /// they stand then.
  ListingRun& run() { return run_ ? *run_ : NewRun(); }
  /// A fresh run in place of the one before, with the modes as they stand
  /// now.
  ListingRun& NewRun(const RunRequest& request = RunRequest()) {
    run_.reset();
    return run_.emplace(program, request);
  }

 private:
  std::optional<ListingRun> run_;
};

}  // namespace strata::testing
