#pragma once
// The device layer as the rest of the program sees it: the PC's screen,
// keyboard, clock, printer and numbered files, with the exact behaviour of
// a DOS text-mode program. It owns the pure models (screen, key decoder,
// printer channel, file table) and works through the host ports.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/color_pairs.h"
#include "console/file_table.h"
#include "console/key_decoder.h"
#include "console/ports.h"
#include "console/printer_channel.h"
#include "console/screen_model.h"

namespace strata {

class Console {
 public:
  explicit Console(Ports ports);

  // Screen.
  void SetColor(ColorPair color) { Screen().SetColor(color.foreground, color.background); }
  void SetCursor(int row, int col) { Screen().SetCursor(row, col); }
  void PutText(std::string_view text);
  void EndLine() {
    // A screen nobody sees only counts its line ends here; they are made
    // in one go when the screen is next used.
    if (!screen_shown_) {
      ++unseen_line_ends_;
      return;
    }
    screen_.EndLine();
    // Continuous output reaches the display at short intervals: in the
    // reading loop through the poll of every source line, elsewhere (the
    // index, a line cut into many pieces) once a screenful of lines.
    if (++lines_since_present_ >= kLinesBetweenPresents) PresentBetweenLines();
  }
  /// EndLine that many times.
  void EndLines(int count) {
    if (!screen_shown_) {
      unseen_line_ends_ += static_cast<uint64_t>(count);
      return;
    }
    for (int line = 0; line < count; ++line) EndLine();
  }
  void PutLine(std::string_view text);
  void ClearWindow() { Screen().ClearWindow(); }
  uint8_t ReadAttribute(int row, int col) const { return Screen().ReadAttribute(row, col); }
  void WriteAttribute(int row, int col, uint8_t value) { Screen().WriteAttribute(row, col, value); }
  ScreenModel& screen() { return Screen(); }
  /// Whether a display shows the screen to anyone. When it does not (the
  /// batch commands), the listing need not be drawn into the model.
  bool ScreenShown() const { return screen_shown_; }
  const ScreenModel& screen() const { return Screen(); }

  // Keyboard.
  /// The next waiting key (one byte, or 0 and a scan code), or the empty
  /// text. Never waits. A poll that finds nothing, with nothing drawn and
  /// no file line read since the poll before, means the program is waiting:
  /// the display is brought up to date at once, the printer is sent what
  /// waits in its buffer (a failure is raised here), and a loop that goes
  /// on waiting rests between polls.
  Key PollKey() { return PollFindsNoKey() ? Key() : PollKeyboard(); }
  /// True when a poll is sure to find no key and has nothing else to do;
  /// that poll is then made. Such is a poll that follows a line read: one
  /// without a keyboard only notes that the program is busy, and so does
  /// one with a keyboard while the clock need not be read (the clock read
  /// of one of the polls just before found the terminal read too recently,
  /// no bytes wait in the decoder, and the window fits). False when PollKey
  /// must be asked.
  bool PollFindsNoKey() {
    if (lines_read_ == idle_lines_read_) return false;
    if (keys_typed_) {
      if (reads_to_skip_ == 0 || !window_fits_ || decoder_.Holding()) return false;
      --reads_to_skip_;
    }
    idle_version_ = SeenVersion();
    idle_lines_read_ = lines_read_;
    idle_polls_ = 0;
    return true;
  }
  /// Writes the prompt, lets the user type up to 255 characters (echoed in
  /// the current colour, Backspace edits) and ends with Enter, which leaves
  /// the cursor at column 1 of the next row. Ctrl-C or Ctrl-Break writes
  /// "*Break*" after the typed text and throws BreakRequest.
  std::string ReadTypedLine(std::string_view prompt);
  /// ReadTypedLine in a field that ends at last_column of the prompt's row:
  /// the typed text never passes it (a longer text shows its end), so
  /// neither typing nor Backspace touches what stands beyond the field or
  /// before it. ESC gives up the input: the result is then nothing.
  std::optional<std::string> ReadTypedField(std::string_view prompt, int last_column);

  // Clock.
  /// hh:mm:ss.
  std::string TimeText();
  /// MM-DD-YYYY.
  std::string DateText();

  // Printer.
  void SetPrinterWidth(int width) { printer_.SetPrinterWidth(width); }
  void PrinterPut(std::string_view text) { printer_.PrinterPut(text); }
  void PrinterLine(std::string_view text) { printer_.PrinterLine(text); }
  /// PrinterPut of the lead, then PrinterLine of the text.
  void PrinterLine(std::string_view lead, std::string_view text) {
    printer_.PrinterLine(lead, text);
  }
  /// Sends the printer what waits in its buffer; raises the printer's
  /// condition when it refuses the bytes.
  void FlushPrinter() { printer_.Flush(); }
  /// Where the printout goes (see PrinterPort::Name).
  std::string PrinterName() const { return ports_.printer.Name(); }
  const PrinterChannel& printer() const { return printer_; }
  /// The channel itself, for the listing, which sends it a line at a time.
  PrinterChannel& printer() { return printer_; }
  /// True when the printer's bytes go into this file of the host.
  bool PrinterWrites(const FileIdentity& file) const { return ports_.printer.Writes(file); }
  /// The end of a run's printing: what waits in the buffer is sent and the
  /// job finished; a printer failure of the run (or of the job's end) is
  /// raised now.
  void EndPrintJob() {
    printer_.Flush();
    ports_.printer.EndJob();
  }

  // Files.
  FileTable& files() { return files_; }
  void OpenRead(int number, const std::string& name) { files_.OpenRead(number, name); }
  void OpenWrite(int number, const std::string& name) { files_.OpenWrite(number, name); }
  std::string ReadLine(int number) {
    std::string line;
    ReadLine(number, line);
    return line;
  }
  /// ReadLine into a text that keeps its room from line to line.
  void ReadLine(int number, std::string& line) {
    ++lines_read_;
    files_.ReadLine(number, line);
  }
  /// The next line, handed where it stands when it can be (see
  /// FileTable::NextLine).
  std::string_view NextLine(int number, std::string& buffer) {
    ++lines_read_;
    return files_.NextLine(number, buffer);
  }
  bool AtEnd(int number) { return files_.AtEnd(number); }
  void WriteLine(int number, std::string_view text) { files_.WriteLine(number, text); }
  /// WriteLine of the two texts one after the other as one line.
  void WriteLine(int number, std::string_view first, std::string_view rest) {
    files_.WriteLine(number, first, rest);
  }
  /// WriteLine of the text behind that many blanks.
  void WriteIndentedLine(int number, std::size_t blanks, std::string_view text) {
    files_.WriteIndentedLine(number, blanks, text);
  }
  /// Lines made with their line ends, written as they are when the buffer
  /// holds them (see FileTable::WriteMadeLines).
  bool WriteMadeLines(int number, std::string_view lines) {
    return files_.WriteMadeLines(number, lines);
  }
  void CloseFile(int number) { files_.CloseFile(number); }
  void CloseAll() { files_.CloseAll(); }

  /// Brings the display up to date at once (before a wait or the end).
  void Present() { ports_.display.Present(Screen(), true); }
  /// Lets an idle polling loop rest (the pause, the menu, the waits). A
  /// terminal whose size changed meanwhile is painted again first.
  void Idle() {
    if (!ports_.display.CheckWindow()) window_fits_ = false;
    ports_.display.Present(Screen(), false);
    ports_.keys.Idle();
  }

 private:
  // Lines written without a poll between them after which the display is
  // offered a frame.
  static constexpr int kLinesBetweenPresents = ScreenModel::kWindowRows;
  void PresentBetweenLines();
  /// PollKey with a keyboard, or when the program may be waiting.
  Key PollKeyboard();
  /// The poll while the window is too small for the screen: waits until it
  /// is large enough (then the screen is shown again and no key is
  /// returned) or ESC or Ctrl-C is typed (returned); other keys are dropped.
  Key WaitForRoom();

  Ports ports_;
  bool screen_shown_;
  bool keys_typed_;
  // The screen with the line ends counted for it made (see EndLine); the
  // screen stays as it is to anyone who looks, so a look that makes them
  // changes nothing they can see.
  ScreenModel& Screen() const {
    if (unseen_line_ends_ != 0) {
      screen_.EndLines(unseen_line_ends_);
      unseen_line_ends_ = 0;
    }
    return screen_;
  }
  // The screen's version with the counted line ends in it: each line end
  // counts two.
  uint64_t SeenVersion() const { return screen_.version() + 2 * unseen_line_ends_; }

  mutable ScreenModel screen_;
  // Line ends of a screen nobody sees, not made on it yet.
  mutable uint64_t unseen_line_ends_ = 0;
  KeyDecoder decoder_;
  PrinterChannel printer_;
  FileTable files_;
  // What the last poll saw: the screen's version and the lines read; a poll
  // that sees both unchanged finds the program waiting.
  uint64_t idle_version_ = 0;
  uint64_t lines_read_ = 0;
  uint64_t idle_lines_read_ = 0;
  int idle_polls_ = 0;
  // When the terminal was last read, and the lines ended since the display
  // was last offered a frame.
  int64_t last_read_ms_ = INT64_MIN / 2;
  int lines_since_present_ = 0;
  // Polls of the reading loop still to be made without reading the clock,
  // and how many the last clock read that found no read due allowed: it
  // doubles while the reads keep finding none, up to kLongestSkip.
  int reads_to_skip_ = 0;
  int skip_span_ = 0;
  // False while the window is too small for the screen.
  bool window_fits_ = true;
};

}  // namespace strata
