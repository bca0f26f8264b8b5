// The listing read again at the end of the screen job, in a real terminal:
// Home shows its first rows as they were drawn (the page header, lead
// lines, emphasised words), End the closing screen with the name index,
// any other key the menu; the rows lie in temporary files that have no
// name from the start, so no way out leaves one behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/pty_terminal.h"
#include "support/subprocess.h"

namespace strata::testing {
namespace {

namespace fs = std::filesystem;

const std::string kDown = "\x1b[B";
const std::string kUp = "\x1b[A";
const std::string kPageUp = "\x1b[5~";
const std::string kPageDown = "\x1b[6~";
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";
const std::string kKeysRow =
    " SCROLL: <UP> <DOWN> <PGUP> <PGDN> <HOME> <END>  |  ANY OTHER KEY TO CONTINUE!  ";

/// What the terminal shows: each row's text and attribute bytes.
struct Shown {
  std::vector<std::string> text;
  std::vector<std::vector<int>> colours;
  bool operator==(const Shown&) const = default;
};

Shown Take(const VirtualTerminal& screen) {
  Shown shown;
  for (int row = 1; row <= 25; ++row) {
    shown.text.push_back(screen.RowText(row));
    std::vector<int> colours;
    for (int col = 1; col <= 80; ++col) colours.push_back(screen.Attribute(row, col));
    shown.colours.push_back(colours);
  }
  return shown;
}

/// One line of `strata list --color=always`: its text (UTF-8) and, for each
/// of its characters, whether it is emphasised.
struct ListedLine {
  std::string text;
  std::vector<bool> bold;
};

std::vector<ListedLine> Listed(const fs::path& source) {
  const ProcessResult listed = RunProcess({STRATA_BINARY, "list", "--color=always", source});
  EXPECT_EQ(listed.status, 0) << listed.err;
  std::vector<ListedLine> lines(1);
  bool bold = false;
  for (std::size_t i = 0; i < listed.out.size(); ++i) {
    const char c = listed.out[i];
    if (listed.out.compare(i, 4, "\x1b[1m") == 0) {
      bold = true;
      i += 3;
    } else if (listed.out.compare(i, 4, "\x1b[0m") == 0) {
      bold = false;
      i += 3;
    } else if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back().text += c;
      // A character is counted at its first byte (UTF-8 continuation bytes
      // are 10xxxxxx).
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) lines.back().bold.push_back(bold);
    }
  }
  if (lines.back().text.empty()) lines.pop_back();
  return lines;
}

/// Row `row` of the terminal shows the listed line: its characters, the
/// emphasised ones bright white on blue, the others light cyan on blue.
void ExpectRowShows(const Shown& shown, int row, const ListedLine& line) {
  const std::string& text = shown.text[row - 1];
  EXPECT_EQ(text.substr(0, line.text.size()), line.text) << "row " << row;
  for (std::size_t col = 0; col < 80; ++col) {
    const bool bold = col < line.bold.size() && line.bold[col];
    EXPECT_EQ(shown.colours[row - 1][col], bold ? 0x1F : 0x1B)
        << "row " << row << " column " << col + 1 << ": " << line.text;
  }
}

/// The temporary files the program holds open in the folder: names that
/// were removed at once, so each shows as "(deleted)".
std::vector<std::string> HeldTemporaryFiles(pid_t pid, const fs::path& folder) {
  std::vector<std::string> held;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code error;
    const std::string target = fs::read_symlink(fd.path(), error).string();
    if (!error && target.starts_with(folder.string() + "/")) held.push_back(target);
  }
  return held;
}

class ReadBackEndToEnd : public ::testing::Test {
 protected:
  ReadBackEndToEnd() {
    std::string pattern = (fs::temp_directory_path() / "strata-readback-e2e-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    fs::create_directory(tmp_ = dir_ / "tmp");
  }
  ~ReadBackEndToEnd() override { fs::remove_all(dir_); }

  PtyTerminal::Options Options() const {
    PtyTerminal::Options options;
    options.working_dir = dir_.string();
    options.env = {"TMPDIR=" + tmp_.string()};
    return options;
  }

  /// Chooses the menu item, types the name and waits for the closing screen.
  static void RunJob(PtyTerminal& term, int item, const std::string& name) {
    ASSERT_TRUE(term.WaitForTextOnRow(17, "Exit The Program"));
    std::string keys;
    for (int i = 1; i < item; ++i) keys += kDown;
    term.Type(keys + "\r");
    ASSERT_TRUE(term.WaitForTextAt(21, 15, "Enter Source Filename > "));
    term.Type(name + "\r");
    ASSERT_TRUE(term.WaitForTextAt(25, 27, "PRESS ANY KEY TO CONTINUE!", 60000));
    term.Settle();
  }

  static Shown After(PtyTerminal& term, const std::string& key) {
    term.Type(key);
    term.Settle();
    return Take(term.screen());
  }
  // The screen once `text` shows on `row` after the key: a loaded machine
  // can be quiet for longer than Settle waits before the redraw comes.
  static Shown AfterShowing(PtyTerminal& term, const std::string& key, int row,
                            std::string_view text) {
    term.Type(key);
    EXPECT_TRUE(term.WaitForTextOnRow(row, text, 60000)) << text;
    term.Settle();
    return Take(term.screen());
  }

  fs::path dir_;
  fs::path tmp_;
};

TEST_F(ReadBackEndToEnd, HomeShowsTheFirstRowsEndTheIndexAnotherKeyTheMenu) {
  STRATA_NEEDS_CORPUS();
  const fs::path program = CorpusPath("inferno986return__qbasic-samples/QUIKTERM.BAS");
  fs::create_symlink(program, dir_ / "QUIKTERM.BAS");
  const std::vector<ListedLine> listed = Listed(program);
  ASSERT_GT(listed.size(), 100u);
  PtyTerminal term(Options());
  RunJob(term, 1, "QUIKTERM");
  const Shown closing = Take(term.screen());
  // The closing screen ends with the name index: its last entry stands
  // above the three blank rows.
  EXPECT_TRUE(closing.text[19].starts_with("ansi ")) << closing.text[19];
  EXPECT_NE(closing.text[19].find("SUBROUTINE"), std::string::npos) << closing.text[19];
  // Two files without names in the folder TMPDIR names, open while the
  // listing can be read.
  EXPECT_EQ(HeldTemporaryFiles(term.pid(), tmp_).size(), 2u);
  EXPECT_TRUE(fs::is_empty(tmp_));

  const Shown home = AfterShowing(term, kHome, 2, "PAGE# 1");
  EXPECT_NE(home.text[1].find("QUIKTERM.BAS"), std::string::npos) << home.text[1];
  EXPECT_NE(home.text[1].find("PAGE# 1"), std::string::npos) << home.text[1];
  EXPECT_TRUE(home.text[0].starts_with("╔══")) << home.text[0];
  // Below the page header, the program's first lines as the listing has
  // them, lead lines and emphasis included.
  for (int row = 4; row <= 23; ++row) ExpectRowShows(home, row, listed[row - 4]);
  EXPECT_EQ(home.text[23], std::string(80, ' '));
  EXPECT_EQ(home.text[24], kKeysRow);
  EXPECT_EQ(home.colours[24], std::vector<int>(80, 0x4E));

  // A row down moves the view one row; End gives back the closing screen.
  const Shown down = After(term, kDown);
  for (int row = 1; row <= 22; ++row) EXPECT_EQ(down.text[row - 1], home.text[row]) << row;
  ExpectRowShows(down, 23, listed[20]);
  EXPECT_EQ(AfterShowing(term, kEnd, 25, "PRESS ANY KEY TO CONTINUE!"), closing);
  // A page up and a page down come back to it too.
  const Shown page_up = After(term, kPageUp);
  EXPECT_EQ(page_up.text[24], kKeysRow);
  EXPECT_EQ(After(term, kPageDown), closing);

  // Scrolled back to the start, another key goes on to the menu.
  After(term, kHome);
  term.Type("x");
  ASSERT_TRUE(term.WaitForTextOnRow(17, "Exit The Program"));
  term.Type(kDown + kDown + kDown + kDown + "\r");
  EXPECT_EQ(term.WaitForExit(), 0);
  EXPECT_TRUE(fs::is_empty(tmp_));
}

TEST_F(ReadBackEndToEnd, NoTemporaryFileIsLeftOnAnyWayOut) {
  {
    std::ofstream source(dir_ / "LONG.BAS", std::ios::binary);
    for (int i = 0; i < 300; ++i) source << "PRINT " << i << "\r\n";
  }
  struct Way {
    const char* name;
    bool paused;  // ended while the run is paused, else at the closing wait
    int signal_number;
  };
  for (const Way& way : {Way{"ESC while paused", true, 0}, Way{"SIGTERM while paused", true, SIGTERM},
                         Way{"SIGHUP at the closing wait", false, SIGHUP},
                         Way{"SIGINT at the closing wait", false, SIGINT}}) {
    SCOPED_TRACE(way.name);
    PtyTerminal term(Options());
    ASSERT_TRUE(term.WaitForTextOnRow(17, "Exit The Program"));
    term.Type("\r");
    ASSERT_TRUE(term.WaitForTextAt(21, 15, "Enter Source Filename > "));
    if (way.paused) {
      // The space bar right behind the name pauses the run at its first line.
      term.Type("LONG\r ");
      ASSERT_TRUE(term.WaitForText("PAUSED: PRESS <SPACEBAR> TO RESTART!"));
    } else {
      term.Type("LONG\r");
      ASSERT_TRUE(term.WaitForTextAt(25, 27, "PRESS ANY KEY TO CONTINUE!"));
    }
    term.Settle();
    EXPECT_EQ(HeldTemporaryFiles(term.pid(), tmp_).size(), 2u);
    if (way.signal_number == 0) {
      term.Type("\x1b");
      ASSERT_TRUE(term.WaitForTextOnRow(17, "Exit The Program"));
      term.Settle();
      EXPECT_EQ(HeldTemporaryFiles(term.pid(), tmp_).size(), 0u);
      term.Type(kDown + kDown + kDown + kDown + "\r");
      EXPECT_EQ(term.WaitForExit(), 0);
    } else {
      term.Signal(way.signal_number);
      EXPECT_EQ(term.WaitForExit(), 128 + way.signal_number);
    }
    EXPECT_TRUE(fs::is_empty(tmp_));
  }
}

/// The peak memory of a process so far, in KiB (VmHWM), 0 when unknown.
long PeakMemoryKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return 0;
}

TEST_F(ReadBackEndToEnd, AListingOfTwoHundredThousandLinesReadsBackToItsFirstLine) {
  const fs::path source = dir_ / "BIG.BAS";
  const ProcessResult made = RunProcess({STRATA_MAKE_PROGRAM, "200000"});
  ASSERT_EQ(made.status, 0) << made.err;
  {
    std::ofstream out(source, std::ios::binary);
    out << made.out;
  }
  const std::vector<ListedLine> listed = Listed(source);
  PtyTerminal term(Options());
  RunJob(term, 1, "BIG");
  const Shown closing = Take(term.screen());
  const Shown home = AfterShowing(term, kHome, 2, "PAGE# 1");
  EXPECT_NE(home.text[1].find("BIG.BAS"), std::string::npos) << home.text[1];
  EXPECT_NE(home.text[1].find("PAGE# 1"), std::string::npos) << home.text[1];
  for (int row = 4; row <= 23; ++row) ExpectRowShows(home, row, listed[row - 4]);
  // Pages up from there stay at the start; End is the closing screen again.
  EXPECT_EQ(After(term, kPageUp), home);
  EXPECT_EQ(AfterShowing(term, kEnd, 25, "PRESS ANY KEY TO CONTINUE!"), closing);
  const long peak = PeakMemoryKiB(term.pid());
  RecordProperty("peak_memory_kib", static_cast<int>(peak));
  std::cout << "peak memory after 200,000 lines read back: " << peak << " KiB\n";
  term.Type("x");
  ASSERT_TRUE(term.WaitForTextOnRow(17, "Exit The Program"));
  term.Type(kDown + kDown + kDown + kDown + "\r");
  EXPECT_EQ(term.WaitForExit(), 0);
}

}  // namespace
}  // namespace strata::testing
