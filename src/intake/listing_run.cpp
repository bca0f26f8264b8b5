#include "intake/listing_run.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/condition.h"
#include "console/file_table.h"
#include "console/ports.h"
#include "console/text_rules.h"
#include "host/private_spool.h"
#include "host/stream_ports.h"
#include "intake/clean_copy_check.h"
#include "intake/source_names.h"
#include "intake/split_statements.h"
#include "program.h"
#include "traps/failure_note.h"
#include "traps/statement_trap.h"
#include "ui/widgets.h"

namespace strata {
namespace {

constexpr char kEscKey[] = "\x1b";
constexpr char kSpaceKey[] = " ";
constexpr std::string_view kStatusText =
    "PRESS <ESC> KEY TO QUIT!  |  PRESS <SPACEBAR> TO PAUSE AND RESTART!";
constexpr int kStatusColumn = 8;
// Row 25 while the space bar holds the run, in the status bar's place.
constexpr std::string_view kPausedText =
    "PRESS <ESC> KEY TO QUIT!  |  PAUSED: PRESS <SPACEBAR> TO RESTART!";
constexpr char kShade = '\xB1';
constexpr char kFormFeed[] = "\f";

/// A source that is also where the run's printout, its cleaned copy
/// written straight through, or another output of its command goes would
/// be read while it is written, and grow on its own output: the run is
/// refused before anything is written. A staged copy replaces the source
/// only once it is complete, and is allowed.
void RefuseOwnOutput(Console& console, const Modes& modes, const RunRequest& request) {
  const std::optional<FileIdentity> source =
      request.source_identity ? request.source_identity : console.files().Identity(1);
  if (!source) return;
  const bool printed = modes.PrinterFlag == 1 && console.PrinterWrites(*source);
  const bool copied =
      modes.CleanFlag == 1 && request.clean_output && request.clean_output->Writes(*source);
  const bool written = std::find(request.also_written.begin(), request.also_written.end(),
                                 *source) != request.also_written.end();
  if (printed || copied || written) {
    throw Failure(Condition::kInputIsOutput, "is the input and the output");
  }
}

/// True for a line of blanks alone, or none: the splitter makes no
/// statement of it.
bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

/// Row 25 says that the run is paused, in the status bar's colours; the
/// cursor and the colour of the listing stay as they are. Returns what the
/// row showed before.
ScreenModel::Row ShowPaused(ScreenModel& screen) {
  const ScreenModel::Row before = screen.RowCells(25);
  ScreenModel::Row paused;
  paused.fill(Cell{' ', before[0].attr});
  for (std::size_t i = 0; i < kPausedText.size(); ++i) {
    paused[kStatusColumn - 1 + i].ch = static_cast<uint8_t>(kPausedText[i]);
  }
  screen.PutRow(25, paused);
  return before;
}

/// What row 23 says after a listing or printout that ended at a Ctrl-Z
/// with text after it.
std::string EndMarkNote(long line) {
  return "LINE " + std::to_string(line) + ": TEXT AFTER THE END-OF-FILE MARK (CTRL-Z) WAS NOT READ";
}

/// What row 23 says about the cleaned copy.
std::string CleanCopyMessage(const IntakeState& intake) {
  if (!intake.clean_copy_failure.empty()) {
    return "YOUR CLEANED FILE COULD NOT BE SAVED: " + intake.clean_copy_failure;
  }
  return "YOUR CLEANED FILE HAS BEEN SAVED AS " + ShownFileName(intake.CleanName);
}

/// What row 23 says about the printout of a print run: where it went, or
/// why it could not be completed there. A long destination loses the start
/// of its name so that the message keeps to the row.
std::string PrintoutMessage(const std::string& destination, const std::string& failure) {
  std::string head =
      failure.empty() ? "YOUR LISTING HAS BEEN PRINTED" : "YOUR LISTING COULD NOT BE PRINTED";
  const std::string tail = failure.empty() ? "" : ": " + failure;
  if (destination.empty()) return head + tail;
  const bool command = destination[0] == '|';
  std::string name = command ? Trim(destination.substr(1)) : destination;
  head += command ? " BY THE COMMAND " : " TO ";
  constexpr std::size_t kRow = ScreenModel::kCols;
  const std::size_t space = kRow > head.size() + tail.size() ? kRow - head.size() - tail.size() : 0;
  constexpr std::string_view kCut = "...";
  if (name.size() > space && space > kCut.size()) {
    name = std::string(kCut) + name.substr(name.size() - (space - kCut.size()));
  }
  return head + name + tail;
}

/// The emitter's state before a run's first line, with what the request says
/// of the pages and the source's encoding.
EmitterState FreshEmitterState(const RunRequest& request) {
  EmitterState state;
  state.printout_pages = request.printout_pages;
  state.source_encoding = request.encoding;
  return state;
}

}  // namespace

std::string EndMarkCopyMessage(long line) {
  return "Line " + std::to_string(line) + ": text after Ctrl-Z would be lost";
}

void NotingCopyFailures::Run(void (*line)(Emitter&, std::string&), Emitter& emitter,
                             std::string& text) {
  NotingFailure(note_, [&] { line(emitter, text); });
}

ListingRun::ListingRun(Program& program, const RunRequest& request)
    : emitting(FreshEmitterState(request)),
      emitter(program.console, program.modes, program.keywords, emitting, structure,
              program.PreviousLine, intake.SourceName, intake.CommentLineFlag, request.sink,
              copy_failures),
      layout{structure, program.modes, program.PreviousLine,   buffers,
             emitter,   names,         intake.keep_blank_lines},
      program_(program) {
  intake.progress = request.progress;
  intake.SourceName = request.source_name;
  intake.keep_blank_lines = program.modes.CleanFlag == 1 && request.keep_blank_lines;
}

void ListingRun::Start(RunRequest& request) {
  Console& console = program_.console;
  program_.where = Whereabouts{"setting up the run", 0};
  console.SetPrinterWidth(132);

  console.SetColor(kListingColor);
  console.ClearWindow();
  console.SetColor(kStatusColor);
  intake.StatusBar = Repeat(80, ' ');
  Overwrite(intake.StatusBar, kStatusColumn, kStatusText);
  CenterText(console, 25, intake.StatusBar);
  console.SetColor(kListingColor);

  FileTable& files = console.files();
  if (request.source_spool) {
    files.OpenInput(1, std::make_unique<SpoolInputFile>(std::move(request.source_spool)),
                    intake.SourceName);
  } else if (!request.host_path.empty()) {
    files.OpenReadHost(1, request.host_path, std::move(request.source_file));
  } else {
    console.OpenRead(1, request.typed_name.empty() ? intake.SourceName : request.typed_name);
  }
  RefuseOwnOutput(console, program_.modes, request);
  intake.CleanName = CleanCopyPath(files.HostPath(1));
  // The page headers show a UTF-8 file name in its code page 437 form.
  intake.SourceName = ShownFileName(BareFileName(intake.SourceName));
  if (program_.modes.CleanFlag == 1) {
    if (request.clean_output) {
      intake.CleanName = request.clean_path.empty() ? intake.CleanName : request.clean_path;
      files.OpenOutput(2, std::move(request.clean_output), intake.CleanName);
    } else if (!request.clean_path.empty()) {
      // A name the user chose is replaced as it stands; other spellings of
      // it are other files.
      intake.CleanName = files.OpenStaged(2, request.clean_path, StagedNames::kKeepOthers);
    } else {
      intake.CleanName = files.OpenStaged(2, intake.CleanName);
    }
    if (request.lf_line_ends) files.EndLinesWithLf(2);
    StartCleanCopyCheck(files);
  }
  // From the first line of the listing on, the rows the run draws are kept.
  if (request.screen_rows != nullptr) console.screen().KeepRowsIn(*request.screen_rows);
}

/// A blank line of the source, kept in the formatter's copy where it stands.
/// It is no line of the layout's: the next statement is laid out as if it
/// were not there. A line that cannot be written leaves the copy incomplete,
/// as a failed line of the layout does.
void ListingRun::KeepBlankLine() {
  FileTable& files = program_.console.files();
  StatementTrap().Step([this, &files] {
    NotingFailure(emitting.clean_copy_failure,
                  [&files] { files.WriteLine(2, std::string_view()); });
  });
}

/// Takes the keys for one source line: one poll while the run goes on; while
/// it is paused, polls until the space bar resumes it. False on ESC.
bool ListingRun::TakeKeys() {
  Console& console = program_.console;
  // A batch run has no keyboard: its polls find no key.
  if (intake.PauseFlag == 0 && console.PollFindsNoKey()) return true;
  ScreenModel::Row status_bar;
  for (;;) {
    Key key = console.PollKey();
    if (key == kEscKey) {
      if (intake.PauseFlag == 1) console.screen().PutRow(25, status_bar);
      return false;
    }
    if (key == kSpaceKey) {
      intake.PauseFlag = intake.PauseFlag == 0 ? 1 : 0;
      // The pause shows on row 25 until the run goes on.
      if (intake.PauseFlag == 1) {
        status_bar = ShowPaused(console.screen());
      } else {
        console.screen().PutRow(25, status_bar);
      }
    }
    if (intake.PauseFlag == 0) return true;
  }
}

/// The reading loop: each line is offered to the keyboard and then split
/// into statements. False when ESC ended the run (files closed).
bool ListingRun::ReadSource() {
  Console& console = program_.console;
  long line_number = 0;
  uint64_t bytes_read = 0;
  std::string buffer;  // a line not handed where it was read is gathered here
  while (!console.AtEnd(1)) {
    program_.where = Whereabouts{"reading the source file", ++line_number};
    const std::string_view line = console.NextLine(1, buffer);
    intake.CommentLineFlag = 0;
    if (RunProgress* progress = intake.progress) {
      bytes_read += line.size() + 2;  // with its line end, about
      if (line_number % kProgressEveryLines == 0) {
        progress->Reached(line_number, bytes_read, emitting.PageNumber - 1);
      }
    }
    if (!TakeKeys()) {
      console.CloseAll();
      // What was printed so far is the run's job, finished here.
      program_.where = Whereabouts{"ending the print job", 0};
      console.EndPrintJob();
      return false;
    }
    if (intake.keep_blank_lines && IsBlankLine(line)) {
      KeepBlankLine();
      continue;
    }
    SplitStatements(layout, intake, line);
  }
  // Text after a Ctrl-Z in mid-file is not read, as the file's rules say,
  // but it is not dropped without a word.
  FileTable& files = console.files();
  if (files.TextAfterEndMark(1)) {
    intake.text_after_end_mark_line = files.LastLineEndedByMark(1) ? line_number : line_number + 1;
  }
  return true;
}

/// The cleaned copy replaces NAME.NEW unless a line of it could not be
/// made or written, or it is not the same program as its source; otherwise
/// the reason is kept.
void ListingRun::SaveCleanCopy() {
  FileTable& files = program_.console.files();
  // The last lines of the copy are written now; a failure is kept by the
  // file and told on row 23 like any other. A line that could not be made
  // (too long for a file line, say) leaves the copy as incomplete as one
  // that could not be written.
  StatementTrap().Step([&files] { files.Flush(2); });
  std::optional<Failure> write_failure = emitting.clean_copy_failure;
  if (!write_failure) write_failure = files.WriteFailure(2);
  if (write_failure) {
    intake.clean_copy_failure = write_failure->what();
    // A write the system refused is about the copy; a line that could not
    // be made is about the source.
    intake.clean_copy_trouble = write_failure->error_number() != 0
                                    ? write_failure->About(intake.CleanName)
                                    : *write_failure;
  } else if (intake.text_after_end_mark_line > 0 && files.Staged(2)) {
    // The copy would replace a file without the text the source holds
    // after its Ctrl-Z.
    intake.clean_copy_failure = EndMarkCopyMessage(intake.text_after_end_mark_line);
  } else if (std::optional<std::string> changed = CheckCleanCopy(files, program_.where)) {
    intake.clean_copy_failure = *changed;
    intake.clean_copy_changes_program = true;
  } else {
    program_.where = Whereabouts{"ending the run", 0};
    files.CommitStaged(2);
  }
}

/// The end of the file: the cleaned copy saved unless it cannot be, files
/// closed, form feeds, the name index in the listing modes, the closing
/// message. Returns why the cleaned copy was not saved (empty when it was).
std::string ListingRun::Finish(const RunRequest& request) {
  Console& console = program_.console;
  const Modes& modes = program_.modes;
  program_.where = Whereabouts{"ending the run", 0};

  if (modes.CleanFlag == 1) SaveCleanCopy();
  program_.where = Whereabouts{"ending the run", 0};
  console.CloseAll();
  if (modes.PrinterFlag == 1) console.PrinterLine(kFormFeed);
  emitting.LineNumber = 1;
  // A listing that counts its pages as on paper is one for a reader of
  // the printout: a file without names has no index there.
  const bool no_index = emitting.printout_pages && names.empty();
  if (modes.CleanFlag != 1 && !no_index) {
    program_.where = Whereabouts{"listing the name index", 0};
    ListIndex(names, emitter);
    program_.where = Whereabouts{"ending the run", 0};
  }
  if (modes.PrinterFlag == 1 && modes.CleanFlag == 0) console.PrinterLine(kFormFeed);
  // The printout is complete before the closing message: the run's printing
  // is one job, finished here. A printer that failed during the run, or a
  // print command that did not finish well, is told on row 23 of the menu's
  // print job; anywhere else it ends the program here with the error report.
  intake.print_failure.clear();
  if (request.tell_print_failure && modes.PrinterFlag == 1) {
    const std::optional<Condition> failure = FailureOf([&console] {
      console.FlushPrinter();
      console.EndPrintJob();
    });
    if (failure) intake.print_failure = MessageOf(*failure);
  } else {
    console.FlushPrinter();
    program_.where = Whereabouts{"ending the print job", 0};
    console.EndPrintJob();
  }
  program_.where = Whereabouts{"ending the run", 0};

  for (int i = 0; i < 3; ++i) console.PutLine("");
  // The listing kept ends with the window as it stands now, before the
  // closing messages.
  if (request.screen_rows != nullptr) console.screen().StopKeepingRows();
  console.SetColor(kNoticeColor);
  // One message on row 23: the cleaned copy's, else a printout that failed,
  // else text after an end mark that no job read, else where the printout
  // went.
  if (modes.CleanFlag == 1) {
    CenterText(console, 23, CleanCopyMessage(intake));
  } else if (modes.PrinterFlag == 1 && !intake.print_failure.empty()) {
    CenterText(console, 23, PrintoutMessage(console.PrinterName(), intake.print_failure));
  } else if (intake.text_after_end_mark_line > 0) {
    CenterText(console, 23, EndMarkNote(intake.text_after_end_mark_line));
  } else if (modes.PrinterFlag == 1) {
    CenterText(console, 23, PrintoutMessage(console.PrinterName(), intake.print_failure));
  }
  console.SetColor(kListingColor);
  CenterText(console, 25, Repeat(80, kShade));
  console.SetColor(kNoticeColor);
  CenterText(console, 25, "PRESS ANY KEY TO CONTINUE!");
  console.SetColor(kListingColor);
  return intake.clean_copy_failure;
}

}  // namespace strata
