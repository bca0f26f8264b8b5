// Writes what the menu's jobs show of each program named on the command
// line, to standard output, for a differential check of the screen (see
// bench/menu_differential.sh): every byte sent to the terminal, a digest
// of the screen at every update offered to the display (all of it at each
// update before a wait), the rows kept for reading back, the printout and
// the cleaned copy, for the listing, print, and both clean jobs, once run
// through and once with the space bar and ESC typed during the listing.
// Time is a clock that moves on by a millisecond at every read of the
// keyboard, so that frames and keys fall on the same lines in every run.
//
//   strata_menu_transcript FILE...

#include <cstdint>
#include <deque>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/terminal_display.h"
#include "host/terminal_output.h"
#include "intake/list_source.h"
#include "intake/listing_history.h"
#include "intake/read_back.h"
#include "listing/keyword_table.h"
#include "listing/modes.h"
#include "program.h"
#include "support/memory_devices.h"
#include "support/memory_file_system.h"

namespace strata {
namespace {

constexpr const char* kSourceName = "PROG.BAS";

uint64_t Digest(std::string_view bytes, uint64_t hash = 1469598103934665603ULL) {
  for (char c : bytes) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string Hex(uint64_t n) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(n));
  return text;
}

std::string ScreenText(const ScreenModel& screen) {
  std::string cells;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    for (int col = 1; col <= ScreenModel::kCols; ++col) {
      const Cell& cell = screen.At(row, col);
      cells += static_cast<char>(cell.ch);
      cells += static_cast<char>(cell.attr);
    }
  }
  for (const int n : {screen.row(), screen.col(), static_cast<int>(screen.color())}) {
    cells.append(std::to_string(n));
    cells.push_back(',');
  }
  cells.push_back(screen.cursor_shown() ? '+' : '-');
  return cells;
}

class RecordingSink : public OutputSink {
 public:
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  std::string bytes_;
};

/// Keys on a schedule: a key typed once the run reads that source line, or
/// (line 0) once the program waits for the one before.
class ScheduledKeys : public KeySource {
 public:
  struct Typed {
    long line;
    std::string bytes;
  };
  ScheduledKeys(const Program*& program, std::vector<Typed> script)
      : program_(program), script_(std::move(script)) {}

  std::optional<uint8_t> ReadByte() override {
    ++now_;
    if (pending_.empty() && next_ < script_.size()) {
      const Typed& typed = script_[next_];
      // A key for a line past the end comes once the reading is over.
      const bool reading = std::string_view(program_->where.stage) == "reading the source file";
      read_ = read_ || reading;
      const bool due = typed.line > 0
                           ? (reading && program_->where.source_line >= typed.line) ||
                                 (read_ && !reading)
                           : waited_;
      if (due) {
        pending_.assign(typed.bytes.begin(), typed.bytes.end());
        ++next_;
        waited_ = false;
      }
    }
    if (pending_.empty()) {
      // Nothing more is coming: the program is left to end its waits.
      if (next_ >= script_.size() && ++dry_ > 5000) pending_.push_back('\x1b');
      return std::nullopt;
    }
    const auto byte = static_cast<uint8_t>(pending_.front());
    pending_.pop_front();
    return byte;
  }
  int64_t NowMs() override { return now_; }
  void Idle() override {
    ++now_;
    waited_ = true;
  }
  int64_t now() const { return now_; }

 private:
  const Program*& program_;
  std::vector<Typed> script_;
  std::size_t next_ = 0;
  std::deque<char> pending_;
  int64_t now_ = 1000;
  bool waited_ = false;
  bool read_ = false;
  int dry_ = 0;
};

/// The terminal display, and a record of the screen at every update offered.
class RecordingDisplay : public Display {
 public:
  RecordingDisplay(TerminalDisplay& shown, std::string& log) : shown_(shown), log_(log) {}
  void Present(ScreenModel& screen, bool urgent) override {
    const std::string cells = ScreenText(screen);
    if (urgent) {
      // A wait shows the same screen at every poll: it is written once.
      if (cells != last_urgent_) log_.append("U ").append(cells).append("\n");
      last_urgent_ = cells;
    } else {
      log_.append("P ").append(Hex(Digest(cells))).append("\n");
    }
    shown_.Present(screen, urgent);
  }

 private:
  TerminalDisplay& shown_;
  std::string& log_;
  std::string last_urgent_;
};

Modes ModesOf(int run_mode) {
  Modes modes;
  modes.RunMode = static_cast<int16_t>(run_mode);
  modes.PrinterFlag = run_mode == 2 ? 1 : 0;
  modes.CleanFlag = run_mode == 3 || run_mode == 4 ? 1 : 0;
  modes.CommentFlag = run_mode == 3 ? 1 : 0;
  return modes;
}

/// One job over one program: its transcript.
std::string Transcript(const std::string& source, int run_mode,
                       std::vector<ScheduledKeys::Typed> script) {
  std::string log;
  testing::MemoryFileSystem files;
  files.Store(kSourceName, source);
  const Program* running = nullptr;
  ScheduledKeys keys(running, std::move(script));
  RecordingSink terminal;
  TerminalDisplay shown(terminal, [&keys] { return keys.now(); });
  RecordingDisplay display(shown, log);
  testing::MemoryClock clock;
  clock.time = CivilTime{1993, 12, 20, 10, 0, 0};
  testing::MemoryPrinter printer;
  Console console(Ports{display, keys, clock, printer, files});
  Program program(console);
  running = &program;
  FillKeywordTable(program.keywords);
  program.modes = ModesOf(run_mode);

  std::optional<ListingHistory> history;
  if (program.modes.CleanFlag == 0) history.emplace();
  RunRequest request;
  request.source_name = kSourceName;
  request.tell_print_failure = true;
  request.screen_rows = history ? &*history : nullptr;
  bool finished = false;
  try {
    finished = ListFile(program, std::move(request)).finished;
  } catch (const std::exception& e) {
    log.append("raised ").append(e.what()).append("\n");
  }
  console.screen().StopKeepingRows();
  log += finished ? "finished\n" : "ended\n";
  if (finished && history && history->complete()) ReadBack(console, *history);
  console.Present();
  log.append("final ").append(ScreenText(console.screen())).append("\n");
  if (history) {
    log.append("history ").append(std::to_string(history->rows())).append("\n");
    for (uint64_t first = 0; first < history->rows(); first += 500) {
      for (const ScreenModel::Row& row : history->ReadRows(first, 500)) {
        std::string cells;
        for (const Cell& cell : row) {
          cells += static_cast<char>(cell.ch);
          cells += static_cast<char>(cell.attr);
        }
        log.append(cells).append("\n");
      }
    }
  }
  log.append("printer ").append(std::to_string(printer.bytes.size())).append(" ");
  log.append(Hex(Digest(printer.bytes))).append("\n");
  for (const std::string& name : files.Names()) {
    if (name == kSourceName) continue;
    log.append("file ").append(name).append(" ");
    log.append(Hex(Digest(files.Load(name).value_or("")))).append("\n");
  }
  log.append("terminal ").append(std::to_string(terminal.bytes_.size())).append("\n");
  log += terminal.bytes_;
  log += "\n";
  return log;
}

}  // namespace
}  // namespace strata

int main(int argc, char** argv) {
  using strata::ScheduledKeys;
  // The read-back: up, page up, home, down, page down, end, page up, then
  // any other key.
  const std::string up = "\x1b[A", down = "\x1b[B", page_up = "\x1b[5~", page_down = "\x1b[6~",
                    home = "\x1b[H", end = "\x1b[F";
  const std::vector<ScheduledKeys::Typed> read_back = {
      {0, up}, {0, page_up}, {0, page_up}, {0, home}, {0, down},
      {0, page_down}, {0, end}, {0, page_up}, {0, "x"}};
  std::vector<ScheduledKeys::Typed> paused = {{7, " "}, {0, "q"}, {0, " "}};
  paused.insert(paused.end(), read_back.begin(), read_back.end());
  const std::vector<ScheduledKeys::Typed> escaped = {{30, " "}, {0, " "}, {45, "\x1b"}, {0, "x"}};
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int mode = 1; mode <= 4; ++mode) {
      std::cout << "== " << argv[i] << " mode " << mode << "\n"
                << strata::Transcript(source, mode, read_back);
    }
    std::cout << "== " << argv[i] << " paused\n" << strata::Transcript(source, 1, paused);
    std::cout << "== " << argv[i] << " escaped\n" << strata::Transcript(source, 2, escaped);
  }
  return 0;
}
