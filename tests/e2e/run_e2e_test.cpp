// The four-job program end to end in a terminal: the clean-with-comments
// job and the print job over a corpus program, through the real binary.
// Their cleaned copy and printout must be the bytes the same run gives over
// the in-memory devices, and the closing screen must say what happened.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "intake/list_source.h"
#include "listing/keyword_table.h"
#include "support/corpus.h"
#include "support/memory_devices.h"
#include "support/pdf_tools.h"
#include "support/pty_terminal.h"
#include "support/subprocess.h"

namespace strata::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kProgram = CorpusPath("inferno986return__qbasic-samples/INVNTORY.BAS");
const std::string kDown = "\x1b[B";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "strata-e2e-XXXXXX").string();
  return ::mkdtemp(pattern.data());
}

/// What one job over the program gives through the in-memory devices, with
/// today's date in the page headers: the printer bytes, or the cleaned copy.
std::string InMemoryRun(int mode) {
  Rig rig;
  const std::string program = ReadFile(kProgram);
  rig.files.Store("INVNTORY.BAS", program);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  rig.clock.time = CivilTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 12, 0, 0};
  FillKeywordTable(rig.program.keywords);
  rig.program.modes.PrinterFlag = mode == 2 ? 1 : 0;
  rig.program.modes.CleanFlag = mode >= 3 ? 1 : 0;
  rig.program.modes.CommentFlag = mode == 3 ? 1 : 0;
  rig.keys.Type("INVNTORY\r");
  rig.keys.Type(std::string(program.size() + 8, 'x'));
  EXPECT_EQ(ListSource(rig.program), RunEnd::kMenu);
  return mode == 2 ? rig.printer.bytes : rig.files.Load("INVNTORY.NEW").value_or("");
}

class RunEndToEnd : public ::testing::Test {
 protected:
  RunEndToEnd() : dir_(MakeTempDir()) { fs::create_symlink(kProgram, dir_ / "invntory.bas"); }
  ~RunEndToEnd() override { fs::remove_all(dir_); }

  /// Picks a menu item, types the name and waits for the closing screen.
  void RunJob(PtyTerminal& term, int item, const std::string& typed) {
    ASSERT_TRUE(term.WaitForText("Exit The Program"));
    std::string keys;
    for (int i = 1; i < item; ++i) keys += kDown;
    term.Type(keys + "\r");
    ASSERT_TRUE(term.WaitForTextAt(21, 15, "Enter Source Filename > "));
    term.Type(typed + "\r");
    ASSERT_TRUE(term.WaitForTextAt(25, 27, "PRESS ANY KEY TO CONTINUE!"));
    term.Settle();
  }

  fs::path dir_;
};

TEST_F(RunEndToEnd, CleanWithCommentsThenPrintACorpusProgram) {
  STRATA_NEEDS_CORPUS();
  const fs::path printer = dir_ / "printer.out";
  PtyTerminal::Options options;
  options.working_dir = dir_.string();
  options.env = {"STRATA_PRINTER=" + printer.string()};
  PtyTerminal term(options);

  RunJob(term, 3, "invntory");
  const std::string message = "YOUR CLEANED FILE HAS BEEN SAVED AS invntory.new";
  EXPECT_EQ(term.screen().RowText(23, 16, 63), message);
  EXPECT_EQ(term.screen().Attribute(23, 16), 0x4E);
  std::string shade;
  for (int i = 0; i < 26; ++i) shade += "\u2592";
  EXPECT_EQ(term.screen().RowText(25),
            shade + "PRESS ANY KEY TO CONTINUE!" + shade + "\u2592\u2592");
  EXPECT_EQ(term.screen().Attribute(25, 1), 0x1B);
  EXPECT_EQ(term.screen().Attribute(25, 27), 0x4E);
  const std::string cleaned = ReadFile(dir_ / "invntory.new");
  EXPECT_EQ(cleaned, InMemoryRun(3));
  EXPECT_NE(cleaned.find("COMMENT FOR"), std::string::npos);
  EXPECT_TRUE(!fs::exists(printer) || fs::file_size(printer) == 0);

  term.Type("x");
  RunJob(term, 2, "INVNTORY");
  // Row 23 says where the printout went.
  const std::string printed = "YOUR LISTING HAS BEEN PRINTED TO " + printer.string();
  EXPECT_NE(term.screen().RowText(23).find(printed), std::string::npos)
      << term.screen().RowText(23);
  EXPECT_EQ(term.screen().Attribute(23, term.screen().RowText(23).find(printed) + 1), 0x4E);
  const std::string printout = ReadFile(printer);
  EXPECT_EQ(printout, InMemoryRun(2));
  EXPECT_NE(printout.find("INVNTORY.BAS"), std::string::npos);
  EXPECT_TRUE(printout.ends_with("\f\r\n"));

  term.Type("x");
  ASSERT_TRUE(term.WaitForText("Exit The Program"));
  term.Type(kDown + kDown + kDown + kDown + "\r");
  EXPECT_EQ(term.WaitForExit(), 0);
  // Exactly the files the two jobs leave: no temporary file.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"invntory.bas", "invntory.new", "printer.out"}));
}

// A print command: row 23 names the command the printout went through.
TEST_F(RunEndToEnd, APrintCommandIsNamedOnRowTwentyThree) {
  STRATA_NEEDS_CORPUS();
  const fs::path out = dir_ / "queue.out";
  PtyTerminal::Options options;
  options.working_dir = dir_.string();
  options.env = {"STRATA_PRINTER=|cat > queue.out"};
  PtyTerminal term(options);
  RunJob(term, 2, "invntory");
  const std::string message = "YOUR LISTING HAS BEEN PRINTED BY THE COMMAND cat > queue.out";
  EXPECT_EQ(term.screen().RowText(23), std::string(9, ' ') + message + std::string(11, ' '));
  EXPECT_EQ(ReadFile(out), InMemoryRun(2));
  term.Type("x");
  ASSERT_TRUE(term.WaitForText("Exit The Program"));
  term.Type(kDown + kDown + kDown + kDown + "\r");
  EXPECT_EQ(term.WaitForExit(), 0);
}

// A printer setting ending in .pdf: after each print job the file is a
// whole PDF of everything printed since the program started.
TEST_F(RunEndToEnd, APdfPrinterHoldsEveryPrintJobSoFarAfterEachRun) {
  STRATA_NEEDS_CORPUS();
  const fs::path printer = dir_ / "Listing.PDF";
  PtyTerminal::Options options;
  options.working_dir = dir_.string();
  options.env = {"STRATA_PRINTER=" + printer.string()};
  PtyTerminal term(options);
  const std::string printout = InMemoryRun(2);
  const std::string header = "PAGE# ";
  int pages = 0;
  for (std::size_t at = 0; (at = printout.find(header, at)) != std::string::npos; ++at) ++pages;
  ASSERT_GT(pages, 1);

  RunJob(term, 1, "invntory");  // the screen job prints nothing
  EXPECT_FALSE(fs::exists(printer));
  term.Type("x");
  RunJob(term, 2, "invntory");
  // Complete while the closing message waits.
  EXPECT_EQ(PdfPageCount(printer.string()), pages);
  const std::vector<std::string> first = PdfPageText(printer.string(), 1);
  ASSERT_GE(first.size(), 2u);
  EXPECT_NE(first[1].find("INVNTORY.BAS"), std::string::npos) << first[1];

  term.Type("x");
  RunJob(term, 2, "invntory");
  EXPECT_EQ(PdfPageCount(printer.string()), 2 * pages);

  term.Type("x");
  ASSERT_TRUE(term.WaitForText("Exit The Program"));
  term.Type(kDown + kDown + kDown + kDown + "\r");
  EXPECT_EQ(term.WaitForExit(), 0);
  EXPECT_EQ(PdfPageCount(printer.string()), 2 * pages);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Listing.PDF", "invntory.bas"}));
}

TEST(BatchProgressEndToEnd, ALongPrintShowsHowFarItHasComeOnlyOnATerminal) {
  const fs::path dir = MakeTempDir();
  // A printer that takes nothing for two seconds holds the run up once its
  // pipe is full: long enough for the progress line.
  std::string program;
  for (int i = 0; i < 3000; ++i) program += "PRINT \"line " + std::to_string(i) + "\"\r\n";
  std::ofstream(dir / "long.bas", std::ios::binary) << program;
  const std::string printer = "STRATA_PRINTER=|sleep 2; cat >/dev/null";
  {
    std::ofstream script(dir / "print.sh");
    script << "#!/bin/sh\nexec '" << STRATA_BINARY << "' print long.bas\n";
  }
  fs::permissions(dir / "print.sh", fs::perms::owner_all);

  PtyTerminal::Options options;
  options.working_dir = dir.string();
  options.env = {printer};
  options.binary = (dir / "print.sh").string();
  PtyTerminal term(options);
  EXPECT_EQ(term.WaitForExit(20000), 0);
  const std::string& out = term.output();
  const std::size_t shown = out.find("\r\x1b[Kstrata: long.bas: ");
  ASSERT_NE(shown, std::string::npos) << out;
  EXPECT_NE(out.find("%, line ", shown), std::string::npos) << out;
  // Cleared before the closing message, which stays alone on its row.
  const std::size_t last = out.rfind("%, line ");
  const std::size_t cleared = out.find("\r\x1b[K", last);
  ASSERT_NE(cleared, std::string::npos) << out;
  EXPECT_EQ(out.find("strata: long.bas: ", cleared), cleared + 4) << out;
  EXPECT_NE(out.find("pages to printer", cleared), std::string::npos) << out;
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(term.screen().RowText(row).find("%, line"), std::string::npos) << row;
  }

  // Not a terminal: nothing but the closing message.
  const ProcessResult piped =
      RunProcess({STRATA_BINARY, "print", "long.bas"}, "", {printer}, dir.string());
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err.find('%'), std::string::npos) << piped.err;
  EXPECT_EQ(piped.err.rfind("strata: long.bas: ", 0), 0u) << piped.err;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace strata::testing
