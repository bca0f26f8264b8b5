// The batch commands end to end: the real binary as a child process, its
// output compared with the menu jobs run over the in-memory devices.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "host/pdf_pages.h"
#include "intake/run_fixture.h"
#include "support/corpus.h"
#include "support/pdf_tools.h"
#include "support/screen_picture.h"
#include "support/subprocess.h"

namespace strata::testing {
namespace {

namespace fs = std::filesystem;

// 1994-07-04 12:00:00 UTC, the date the in-memory clock shows below.
constexpr const char* kEpoch = "SOURCE_DATE_EPOCH=773323200";
// The same instant as kEpoch: 8950 days of 86400 seconds plus 43200 for noon make 773323200.
// Change the two together, or the page headers of the in-memory job and of the binary carry
// different dates and the print comparison fails.
const CivilTime kMenuDate{1994, 7, 4, 12, 0, 0};

// Paths as CorpusPath takes them. The PDF test uses the first entry and needs it to run to more
// than two sheets together with kCount, so mind that when reordering.
const char* const kCorpusPrograms[] = {
    "inferno986return__qbasic-samples/INVNTORY.BAS",
    "inferno986return__qbasic-samples/QBLANDER.BAS",
    "Zannick__qbasic-programs/GOLIFE.BAS",
    "HiTechCharles__QBasic_AppsGames/NUMSPELL.BAS",
};

// The expected listing in ListShowsTheScreenListingAsText spells out this program line by line, so
// an edit here needs the matching edit there.
const std::string kCount =
    "' Count down from N\r\n"
    "Start:\r\n"
    "INPUT \"How many\"; N\r\n"
    "FOR I = N TO 1 STEP -1\r\n"
    "  IF I MOD 2 = 0 THEN PRINT I; \"even\" ELSE PRINT I; \"odd\"\r\n"
    "NEXT I\r\n"
    "SELECT CASE N\r\n"
    "CASE IS > 10: PRINT \"big\"\r\n"
    "CASE ELSE: PRINT \"small\"\r\n"
    "END SELECT\r\n"
    "IF N > 0 THEN GOTO Start\r\n";

// The same without the ELSE, whose expansion leaves a blank at the end of
// two lines that a second cleaning takes away: its cleaned copy is tidy.
const std::string kCountWithoutElse =
    "' Count down from N\r\n"
    "Start:\r\n"
    "FOR I = 10 TO 1 STEP -1\r\n"
    "  IF I MOD 2 = 0 THEN PRINT I; \"even\"\r\n"
    "NEXT I\r\n"
    "SELECT CASE N\r\n"
    "CASE IS > 10: PRINT \"big\"\r\n"
    "END SELECT\r\n";

/// The menu jobs run over the in-memory devices (the base fixture); the
/// binary runs in a real temporary directory of its own.
class BatchCommandTest : public SourceRunTest {
 protected:
  // gtest builds a new fixture for each test, so each test starts with an empty directory. The
  // exact HostNames comparisons depend on that.
  BatchCommandTest() {
    rig.clock.time = kMenuDate;
    std::string pattern = (fs::temp_directory_path() / "strata-cli-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, which is why pattern is a mutable
    // string and is passed through data().
    host_ = ::mkdtemp(pattern.data());
  }
  // Runs after a failed assertion too, and takes along whatever the binary wrote there.
  ~BatchCommandTest() override { fs::remove_all(host_); }

  // Runs the binary inside host_, so relative names in the arguments mean files made by Write. A
  // caller that passes its own environment replaces the default list as a whole, and must repeat
  // kEpoch if it still needs the fixed date.
  ProcessResult Strata(std::vector<std::string> args, const std::string& input = "",
                       std::vector<std::string> environment = {kEpoch}) const {
    args.insert(args.begin(), STRATA_BINARY);
    return RunProcess(args, input, environment, host_.string());
  }

  /// A file of the binary's directory (directories on the way are made).
  void Write(const fs::path& path, std::string_view bytes) const {
    // For a plain name the parent is host_ itself, which exists already, and create_directories
    // then does nothing.
    const fs::path full = host_ / path;
    fs::create_directories(full.parent_path());
    // Binary mode keeps each CR and LF as given. The temporary stream closes at the end of this
    // statement, so the bytes are in the file before a child process is started to read it.
    std::ofstream(full, std::ios::binary) << bytes;
  }
  std::string Read(const fs::path& path) const {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns a string. A missing file is recorded as a failure and the read still
    // goes ahead.
    EXPECT_TRUE(fs::is_regular_file(host_ / path)) << "no file " << path;
    return ReadHostFile((host_ / path).string());
  }
  /// The names in a directory of the binary's, sorted.
  std::vector<std::string> HostNames(const fs::path& sub = ".") const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(host_ / sub)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no promised order. The sort is by byte value, so capitals come
    // first: "Listing.PDF" stands before "count.bas" in the expected lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The real directory behind Write, Read and HostNames. WriteFile and ReadFile, without a host_
  // path, belong to the in-memory side, so a test that compares the two must store its source in
  // both.
  fs::path host_;
};

// Each program is stored under one name on both sides, so that the headers agree as well as the
// code, and then goes through the print job and both kinds of cleaning.
TEST_F(BatchCommandTest, PrintAndCleanGiveTheBytesOfTheMenuJobs) {
  STRATA_NEEDS_CORPUS();
  for (const char* program : kCorpusPrograms) {
    SCOPED_TRACE(program);
    const std::string source = ReadHostFile(CorpusPath(program));
    rig.files.Store("PROG.BAS", source);
    Write("PROG.BAS", source);
    const std::size_t fillers = source.size() + 8;

    // The in-memory printer collects bytes over the whole test. Without this the second program
    // would be compared with two printouts in a row.
    rig.printer.bytes.clear();
    Run(2, "PROG", fillers);
    const ProcessResult printed = Strata({"print", "-o", "-", "PROG.BAS"});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.err, "");
    // Guards the next comparison, which two empty printouts would also pass.
    EXPECT_FALSE(rig.printer.bytes.empty());
    // Comparing inside EXPECT_TRUE keeps a failure down to the message instead of two whole
    // printouts.
    EXPECT_TRUE(printed.out == rig.printer.bytes) << "print -o - differs from the print job";

    // Mode 3 is the clean job that corresponds to --comments, mode 4 the one that corresponds to
    // clean without it.
    for (int mode : {3, 4}) {
      SCOPED_TRACE(mode == 3 ? "with comments" : "without comments");
      Run(mode, "PROG", fillers);
      // Read before the next pass, because both modes save their copy under the same name.
      const std::string menu_copy = ReadFile("PROG.NEW");
      std::vector<std::string> args = {"clean", "--stdout", "PROG.BAS"};
      // begin() + 1 puts the option behind the subcommand: clean --comments --stdout PROG.BAS.
      if (mode == 3) args.insert(args.begin() + 1, "--comments");
      const ProcessResult cleaned = Strata(args);
      EXPECT_EQ(cleaned.status, 0) << cleaned.err;
      EXPECT_TRUE(cleaned.out == menu_copy) << "clean --stdout differs from the clean job";
      EXPECT_EQ(HostNames(), std::vector<std::string>{"PROG.BAS"}) << "--stdout wrote a file";
    }
  }
}

TEST_F(BatchCommandTest, CleanWritesTheCopyBesideTheSourceAsTheMenuDoes) {
  WriteFile("sub/count.bas", kCount);
  Write("sub/count.bas", kCount);
  Run(4, "sub/count", 64);
  const std::string menu_copy = ReadFile("sub/count.new");

  // Neither the letter case nor the missing extension matches the file on disk. The command still
  // finds sub/count.bas, and the copy takes its spelling from that file, not from the argument.
  const ProcessResult result = Strata({"clean", "SUB/COUNT"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Read("sub/count.new"), menu_copy);
  EXPECT_EQ(HostNames("sub"), (std::vector<std::string>{"count.bas", "count.new"}));

  // -o names the copy exactly: another spelling of that name stays.
  Write("OUT.TXT", "KEEP\r\n");
  const ProcessResult chosen = Strata({"clean", "-o", "out.txt", "sub/count.bas"});
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(Read("out.txt"), menu_copy);
  // Both spellings have to exist side by side, so this test needs a temporary directory on a
  // case-sensitive file system.
  EXPECT_EQ(Read("OUT.TXT"), "KEEP\r\n");
}

TEST_F(BatchCommandTest, CheckFindsAnUntidyFileAndPassesItsCleanedCopy) {
  // This program and not kCount, because the check below needs a copy that a second cleaning
  // leaves unchanged.
  Write("count.bas", kCountWithoutElse);
  for (bool comments : {false, true}) {
    SCOPED_TRACE(comments ? "with comments" : "without comments");
    std::vector<std::string> clean = {"clean", "-o", "tidy.bas", "count.bas"};
    std::vector<std::string> check = {"clean", "--check", "count.bas", "tidy.bas"};
    if (comments) {
      // Both commands get the option: a copy is tidy only with respect to the kind of cleaning
      // that made it.
      clean.insert(clean.begin() + 1, "--comments");
      check.insert(check.begin() + 1, "--comments");
    }
    ASSERT_EQ(Strata(clean).status, 0);
    const ProcessResult untidy = Strata(check);
    // Status 1 means that at least one file would change, even though tidy.bas beside it passes.
    EXPECT_EQ(untidy.status, 1) << untidy.err;
    EXPECT_EQ(untidy.out, "count.bas\n") << "only the untidy file is named";

    // Counted from the end, so it removes "count.bas" whether or not --comments was inserted near
    // the front.
    check.erase(check.end() - 2);  // the cleaned copy alone
    const ProcessResult tidy = Strata(check);
    EXPECT_EQ(tidy.status, 0) << tidy.err;
    EXPECT_EQ(tidy.out, "");
    EXPECT_EQ(HostNames(), (std::vector<std::string>{"count.bas", "tidy.bas"})) << "--check wrote";
  }
}

TEST_F(BatchCommandTest, DiffShowsTheSourceAgainstItsCleanedCopy) {
  Write("t.bas", "IF A THEN B\r\nPRINT 1\r\n");
  const ProcessResult result = Strata({"clean", "--diff", "t.bas"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "--- t.bas\n"
            "+++ t.bas\n"
            "@@ -1,2 +1,4 @@\n"
            "-IF A THEN B\r\n"
            "+     IF A THEN\r\n"
            "+          B\r\n"
            "+     END IF\r\n"
            " PRINT 1\r\n");
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"t.bas"}));

  // From standard input, kept aside and read again for the diff.
  const ProcessResult piped = Strata({"clean", "--diff", "-"}, "IF A THEN B\r\nPRINT 1\r\n");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, "--- STDIN.BAS\n+++ STDIN.BAS\n" + result.out.substr(result.out.find("@@")));
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"t.bas"}));

  Write("tidy.bas", "PRINT 1\r\nPRINT 2\r\n");
  const ProcessResult tidy = Strata({"clean", "--diff", "tidy.bas"});
  EXPECT_EQ(tidy.status, 0);
  EXPECT_EQ(tidy.out, "") << "no diff for a file cleaning leaves alone";
}

TEST_F(BatchCommandTest, StandardInputIsTheFileStdinBas) {
  Write("STDIN.BAS", kCount);
  const ProcessResult from_file = Strata({"print", "-o", "-", "STDIN.BAS"});
  const ProcessResult from_stdin = Strata({"print", "-o", "-", "-"}, kCount);
  EXPECT_EQ(from_stdin.status, 0) << from_stdin.err;
  EXPECT_NE(from_stdin.out.find("STDIN.BAS 07-04-1994 PAGE# 1"), std::string::npos);
  EXPECT_TRUE(from_stdin.out == from_file.out);

  // A program from standard input is cleaned to standard output.
  fs::remove(host_ / "STDIN.BAS");
  const ProcessResult cleaned = Strata({"clean", "-"}, kCountWithoutElse);
  EXPECT_EQ(cleaned.status, 0) << cleaned.err;
  EXPECT_NE(cleaned.out.find("\r\n     FOR I = 10 TO 1 STEP -1\r\n"), std::string::npos);
  EXPECT_EQ(HostNames(), std::vector<std::string>{}) << "nothing written beside it";
  // Saved to a chosen file, the copy is checked against standard input kept
  // aside, read again while the copy is written (a small copy and one of
  // many writes).
  std::string long_program;
  for (int i = 0; i < 10000; ++i) long_program += "PRINT " + std::to_string(i) + ": X = X + 1\r\n";
  for (const std::string& program : {std::string(kCountWithoutElse), long_program}) {
    const ProcessResult to_standard_output = Strata({"clean", "-"}, program);
    const ProcessResult saved = Strata({"clean", "-", "-o", "saved.new"}, program);
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_TRUE(Read("saved.new") == to_standard_output.out);
    fs::remove(host_ / "saved.new");
  }

  const ProcessResult checked = Strata({"clean", "--check", "-"}, cleaned.out);
  EXPECT_EQ(checked.status, 0) << checked.err;
}

TEST_F(BatchCommandTest, ACleanRefusedAsTheMenuRefusesItExitsOneAndSaysWhy) {
  // Sources the menu's clean job may refuse (a copy that is not the same
  // program is not saved) and one it saves: the command refuses exactly
  // where the menu does, with its reason, exit 1 and no copy.
  const std::vector<std::string> sources = {
      "PRINT 1\r\n",
      "X = 1: 25 PRINT\r\n",
      "X = 1\r\n* Y\r\n",
  };
  int refused = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE("source " + std::to_string(i));
    std::string name = "p";
    name += std::to_string(i);
    WriteFile(name + ".bas", sources[i]);
    Run(4, name);
    const std::string why = CleanCopyFailureShown(rig.console.screen());
    Write(name + ".bas", sources[i]);
    const ProcessResult result = Strata({"clean", name + ".bas"});
    if (why.empty()) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_TRUE(fs::exists(host_ / (name + ".new")));
      continue;
    }
    ++refused;
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "strata: " + name + ".bas: " + why + "\n");
    EXPECT_FALSE(fs::exists(host_ / (name + ".new")));
    // The copy kept in memory by --check and --diff is refused alike.
    for (const char* option : {"--check", "--diff"}) {
      const ProcessResult in_memory = Strata({"clean", option, name + ".bas"});
      EXPECT_EQ(in_memory.status, 1) << option;
      EXPECT_EQ(in_memory.err, "strata: " + name + ".bas: " + why + "\n") << option;
    }
  }
  // Until the cleaner keeps such statements as they are, some are refused.
  RecordProperty("refused", refused);
}

TEST_F(BatchCommandTest, ASourceThatChangesUnderTheCheckIsRefusedByEveryJob) {
  // The check reads the source again. /proc/self/io is a file whose first
  // line (the bytes the program has read) is another by then: whatever the
  // cleaner does, the copy is refused, with exit 1, its reason and no copy.
  if (!fs::is_regular_file("/proc/self/io")) GTEST_SKIP() << "no /proc/self/io";
  const std::string why = "strata: /proc/self/io: Meaning would change at line 1\n";
  const std::vector<std::vector<std::string>> jobs = {
      {"clean", "/proc/self/io", "-o", "io.new"},
      {"clean", "--comments", "/proc/self/io", "-o", "io.new"},
      {"clean", "--check", "/proc/self/io"},
      {"clean", "--diff", "/proc/self/io"},
  };
  for (const std::vector<std::string>& job : jobs) {
    SCOPED_TRACE(job[1]);
    const ProcessResult result = Strata(job);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, why);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(host_ / "io.new"));
  }
  const ProcessResult formatted = Strata({"format", "/proc/self/io"});
  EXPECT_EQ(formatted.status, 3);
  EXPECT_EQ(formatted.err, "strata: /proc/self/io:1: Meaning would change\n");
  EXPECT_TRUE(fs::is_empty(host_));
}

TEST_F(BatchCommandTest, AMissingFileIsReportedAndTheOthersAreDone) {
  Write("a.bas", kCount);
  Write("b.bas", "PRINT 1\r\n");
  const ProcessResult cleaned = Strata({"clean", "a.bas", "gone.bas", "b"});
  EXPECT_EQ(cleaned.status, 2);
  EXPECT_EQ(cleaned.err, "strata: gone.bas: File not found (tried GONE.BAS)\n");
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"a.bas", "a.new", "b.bas", "b.new"}));

  const ProcessResult listed = Strata({"list", "nodir/x.bas", "b.bas"});
  EXPECT_EQ(listed.status, 2);
  EXPECT_EQ(listed.err, "strata: nodir/x.bas: Path not found\n");
  EXPECT_NE(listed.out.find("PRINT 1\n"), std::string::npos) << listed.out;

  // One printout of every file: with one of them missing it would be
  // incomplete, so the earlier printout stays as it was.
  Write("out.prn", "EARLIER");
  const ProcessResult printed = Strata({"print", "-o", "out.prn", "gone", "a.bas"});
  EXPECT_EQ(printed.status, 2);
  EXPECT_EQ(printed.err, "strata: gone: File not found (tried GONE.BAS)\n");
  EXPECT_EQ(Read("out.prn"), "EARLIER");
}

TEST_F(BatchCommandTest, ANameThatExistsIsReadAsItIsNamed) {
  // Each case: the files there, the FILE given, the copy clean writes (or
  // the message when none), and the name the page headers show.
  struct Case {
    std::vector<std::string> files;
    std::string given;
    std::string copy;
    std::string header;
  };
  const std::vector<Case> cases = {
      {{"count.new"}, "count.new", "count.new.new", "COUNT.NEW"},
      {{"x.bi"}, "x.bi", "x.bi.new", "X.BI"},
      {{"my prog.bas"}, "my prog.bas", "my prog.new", "MY PROG.BAS"},
      // The name as it stands wins over the menu's rules...
      {{"count", "COUNT.BAS"}, "count", "count.new", "COUNT"},
      {{"a:b.bas", "B.BAS"}, "a:b.bas", "a:b.new", "B.BAS"},
      {{"q\\r.bas"}, "q\\r.bas", "q\\r.new", "R.BAS"},
      // ... which find what does not exist as given.
      {{"COUNT.BAS"}, "count", "COUNT.NEW", "COUNT.BAS"},
      {{"sub/T.BAS"}, "C:SUB\\t", "sub/T.NEW", "T.BAS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    fs::remove_all(host_);
    fs::create_directory(host_);
    for (const std::string& file : c.files) Write(file, "PRINT \"" + file + "\"\r\n");
    const std::string source_text = "PRINT \"" + c.files.front() + "\"\r\n";
    const ProcessResult cleaned = Strata({"clean", c.given});
    EXPECT_EQ(cleaned.status, 0) << cleaned.err;
    EXPECT_EQ(Read(c.copy), "PRINT \"" + c.files.front() + "\"\r\n") << "the copy of the file meant";
    EXPECT_EQ(Read(c.files.front()), source_text) << "the source stays";

    const ProcessResult checked = Strata({"clean", "--check", c.given});
    EXPECT_EQ(checked.status, 0) << checked.err;
    const ProcessResult printed = Strata({"print", "-o", "-", c.given});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_NE(printed.out.find(c.header + " 07-04-1994 PAGE# 1"), std::string::npos) << printed.out;
  }

  // Nothing found either way: the message names both.
  fs::remove_all(host_);
  fs::create_directory(host_);
  for (const char* command : {"list", "clean"}) {
    const ProcessResult missing = Strata({command, "count"});
    EXPECT_EQ(missing.status, 2) << command;
    EXPECT_EQ(missing.err, "strata: count: File not found (tried COUNT.BAS)\n") << command;
  }
  // A folder given by name is a folder, not a program named "..BAS".
  const ProcessResult folder = Strata({"clean", "."});
  EXPECT_EQ(folder.status, 2);
  EXPECT_EQ(folder.err, "strata: .: Is a directory\n");
}

TEST_F(BatchCommandTest, ASourceThatIsNotTextIsRefusedAndTheOthersAreDone) {
  Write("a.bas", "PRINT 1\r\n");
  // The explicit length is needed: the third byte is NUL, and a plain literal would end there
  // after two bytes.
  Write("fast.bas", std::string("\xFC\x01\x00\x1b\x45", 5));
  const ProcessResult cleaned = Strata({"clean", "fast.bas", "a.bas"});
  EXPECT_EQ(cleaned.status, 2);
  // rfind with position 0 can match only at the start, so this tests the beginning of the message
  // and leaves its remainder open.
  EXPECT_EQ(cleaned.err.rfind("strata: fast.bas: is a QuickBASIC Fast Load file", 0), 0u)
      << cleaned.err;
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"a.bas", "a.new", "fast.bas"}));

  const ProcessResult printed = Strata({"print", "-o", "-", "-"}, std::string("AB\0\0CD", 6));
  EXPECT_EQ(printed.status, 2);
  EXPECT_EQ(printed.out, "") << "nothing printed of it";
  // Errors name standard input as it was typed, "-", not as the STDIN.BAS of the page header.
  EXPECT_EQ(printed.err.rfind("strata: -: has NUL bytes", 0), 0u) << printed.err;
}

TEST_F(BatchCommandTest, AUsageErrorIsOneLineNamingTheCulpritAndTheWayToTheHelp) {
  Write("a.bas", kCount);
  const struct {
    std::vector<std::string> args;
    std::string line;  // the first line, without "strata: "
  } cases[] = {
      {{"--frob"}, "unknown option '--frob'"},
      {{"lsit", "a.bas"}, "unknown command 'lsit'"},
      {{"help", "lsit"}, "help: unknown command 'lsit'"},
      {{"list"}, "list: FILE is required"},
      {{"list", "--color=sometimes", "a.bas"}, "list: --color: sometimes not in {auto,always,never}"},
      {{"print", "--width", "a.bas"}, "print: unknown option '--width'"},
      {{"list", "a.bas", "--colour"}, "list: unknown option '--colour'"},
      {{"help", "list", "print"}, "help: unexpected argument 'print'"},
      {{"clean", "--check", "--diff", "a.bas"}, "clean: --check excludes --diff"},
      {{"clean", "--stdout", "-o", "x.bas", "a.bas"}, "clean: --output excludes --stdout"},
      {{"clean", "-o", "x.bas", "a.bas", "a.bas"}, "clean: --output: takes exactly one FILE"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    const ProcessResult result = Strata(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "strata: " + c.line + "\nTry 'strata --help'\n");
  }
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"a.bas"}));

  // The help only when asked for, on standard output.
  const ProcessResult help = Strata({"help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, Strata({"--help"}).out);
  EXPECT_NE(help.out.find("Usage: strata"), std::string::npos);
  for (const char* command : {"list", "print", "clean", "format"}) {
    const ProcessResult one = Strata({"help", command});
    EXPECT_EQ(one.status, 0) << command;
    EXPECT_EQ(one.out, Strata({command, "--help"}).out) << command;
    EXPECT_NE(one.out.find(std::string("Usage: strata ") + command), std::string::npos);
  }
}

TEST_F(BatchCommandTest, SourceDateEpochSetsTheHeaderDate) {
  Write("a.bas", "PRINT 1\r\n");
  // The second case lies late in the UTC day on purpose: at UTC+14, 22:13 on November 14 is
  // already 12:13 on the 15th, so a date taken in local time would fail. The third is 11016 whole
  // days, the leap day of 2000.
  const struct {
    const char* setting;
    const char* date;
  } cases[] = {
      {"SOURCE_DATE_EPOCH=0", "01-01-1970"},
      {"SOURCE_DATE_EPOCH=1700000000", "11-14-2023"},  // 22:13 UTC
      {"SOURCE_DATE_EPOCH=951782400", "02-29-2000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    // Read as UTC whatever the local time zone.
    const ProcessResult result =
        Strata({"print", "-o", "-", "a.bas"}, "", {c.setting, "TZ=Pacific/Kiritimati"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(std::string("A.BAS ") + c.date + " PAGE# 1"), std::string::npos);
  }
  // A parser that stopped at the "e" would read 1 and print 01-01-1970. The whole value must be a
  // number, and nothing is printed otherwise.
  const ProcessResult malformed = Strata({"print", "-o", "-", "a.bas"}, "", {"SOURCE_DATE_EPOCH=1e9"});
  EXPECT_EQ(malformed.status, 2);
  EXPECT_EQ(malformed.out, "");
  EXPECT_EQ(malformed.err.rfind("strata: SOURCE_DATE_EPOCH: ", 0), 0u) << malformed.err;
}

TEST_F(BatchCommandTest, ListShowsTheScreenListingAsText) {
  Write("count.bas", kCount);
  const ProcessResult plain = Strata({"list", "--color=never", "count.bas"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  std::string rule;
  for (int i = 0; i < 76; ++i) rule += "═";
  EXPECT_EQ(plain.out,
            "' Count down from N\n"
            "Start:\n"
            "INPUT \"How many\"; N\n"
            "╔═══>FOR I = N TO 1 STEP -1\n"
            "║    ╔═══>IF I MOD 2 = 0 THEN\n"
            "║    ║         PRINT I; \"even\" \n"
            "║    ╠═══>ELSE \n"
            "║    ║         PRINT I; \"odd\"\n"
            "║    ╚═══>END IF\n"
            "╚═══>NEXT I\n"
            "╔═══>SELECT CASE N\n"
            "╠═══>CASE IS > 10\n"
            "║         PRINT \"big\"\n"
            "╠═══>CASE ELSE\n"
            "║         PRINT \"small\"\n"
            "╚═══>END SELECT\n"
            "╔═══>IF N > 0 THEN\n"
            "║         GOTO Start\n"
            "╚═══>END IF\n"
            "                           ----< I N D E X >----\n"
            "NAME                                        TYPE           PAGE NUMBER\n" +
                rule + "\n" +
                "Start:                                      LABEL           1\n");

  // Piped, auto means no colour; always (also --color alone) puts the keywords in bold,
  // which shows on a light terminal as on a dark one.
  EXPECT_EQ(Strata({"list", "count.bas"}).out, plain.out);
  const ProcessResult colored = Strata({"list", "--color=always", "count.bas"});
  EXPECT_NE(colored.out.find("╔═══>\x1b[1mFOR\x1b[0m I = N \x1b[1mTO\x1b[0m 1"),
            std::string::npos)
      << colored.out;
  EXPECT_NE(colored.out.find("\x1b[1mStart:\x1b[0m\n"), std::string::npos);
  // --color alone takes no word after it: count.bas is still the file.
  EXPECT_EQ(Strata({"list", "--color", "count.bas"}).out, colored.out);

  const ProcessResult html = Strata({"list", "--html", "count.bas"});
  EXPECT_EQ(html.status, 0);
  EXPECT_EQ(html.out.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(html.out.find("╠═══&gt;<b>CASE</b> <b>IS</b> &gt; 10\n"), std::string::npos);
  EXPECT_NE(html.out.find("<b>PRINT</b> I; &quot;odd&quot;\n"), std::string::npos);
  EXPECT_TRUE(html.out.ends_with("</body>\n</html>\n"));
}

TEST_F(BatchCommandTest, PrintToAPdfDrawsThePagesOfThePrinterStream) {
  STRATA_NEEDS_CORPUS();
  const std::string source = ReadHostFile(CorpusPath(kCorpusPrograms[0]));
  Write("prog.bas", source);
  Write("count.bas", kCount);
  const ProcessResult stream = Strata({"print", "-o", "-", "prog.bas", "count.bas"});
  ASSERT_EQ(stream.status, 0) << stream.err;
  const std::size_t sheets = LayOutPrintout(stream.out).size();
  // More than two sheets, so that equal page counts also say something about where pages break.
  ASSERT_GT(sheets, 2u);

  // Any letter case of the extension makes a PDF.
  const ProcessResult pdf = Strata({"print", "-o", "Listing.PDF", "prog.bas", "count.bas"});
  EXPECT_EQ(pdf.status, 0) << pdf.err;
  EXPECT_EQ(pdf.out, "");
  const std::string path = (host_ / "Listing.PDF").string();
  EXPECT_EQ(PdfPageCount(path), static_cast<int>(sheets));
  bool regular = false;
  bool bold = false;
  for (const PdfFont& font : PdfFonts(path)) {
    if (!font.embedded) ADD_FAILURE() << font.name << " is not embedded";
    if (font.name == "DejaVuSansMono") regular = true;
    if (font.name == "DejaVuSansMono-Bold") bold = true;
  }
  EXPECT_TRUE(regular && bold) << "the regular and the bold face are embedded";
  // Pages count from 1 but the lines in the vector from 0, so first[1] below is the second line of
  // page 1. The size is asserted before it is indexed.
  const std::vector<std::string> first = PdfPageText(path, 1);
  ASSERT_GE(first.size(), 4u);
  EXPECT_NE(first[1].find("PROG.BAS 07-04-1994 PAGE# 1"), std::string::npos) << first[1];
  std::string page;
  for (const std::string& line : first) page += line + "\n";
  EXPECT_NE(page.find("╔═══>"), std::string::npos) << "the lead lines are on page 1";
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"Listing.PDF", "count.bas", "prog.bas"}));
}

TEST_F(BatchCommandTest, PrintWithoutOutputGoesToThePrinterOfTheMenu) {
  Write("a.bas", kCount);
  const ProcessResult direct = Strata({"print", "-o", "-", "a.bas"});
  const std::string stream = direct.out;
  ASSERT_FALSE(stream.empty());
  EXPECT_EQ(direct.err, "") << "a printout in hand is not told of";
  // Where the printout went is told on standard error, with its pages.
  const std::string pages = std::to_string(LayOutPrintout(stream).size()) + " pages to ";

  // Unset: LPT1.PRN in the working directory, appended to as by the menu.
  Write("LPT1.PRN", "EARLIER\r\n");
  const ProcessResult to_default = Strata({"print", "a.bas"});
  EXPECT_EQ(to_default.status, 0) << to_default.err;
  EXPECT_EQ(to_default.out, "");
  EXPECT_EQ(to_default.err, "strata: a.bas: " + pages + "LPT1.PRN\n");
  EXPECT_TRUE(Read("LPT1.PRN") == "EARLIER\r\n" + stream);

  const std::string chosen = "STRATA_PRINTER=" + (host_ / "printer.out").string();
  const ProcessResult to_chosen = Strata({"print", "a.bas", "a.bas"}, "", {kEpoch, chosen});
  EXPECT_EQ(to_chosen.status, 0) << to_chosen.err;
  EXPECT_TRUE(Read("printer.out") == stream + stream) << "each file one print job after the other";
  const std::string told = "strata: a.bas: " + pages + (host_ / "printer.out").string() + "\n";
  EXPECT_EQ(to_chosen.err, told + told);

  const ProcessResult to_command =
      Strata({"print", "a.bas"}, "", {kEpoch, "STRATA_PRINTER=|cat > piped.out"});
  EXPECT_EQ(to_command.status, 0) << to_command.err;
  EXPECT_TRUE(Read("piped.out") == stream);
  EXPECT_EQ(to_command.err, "strata: a.bas: " + pages + "printer '|cat > piped.out'\n");
}

TEST_F(BatchCommandTest, OnlyARegularFileIsStagedAndReplaced) {
  Write("a.bas", kCount);
  Write("out.prn", "OLD PRINTOUT");
  const ProcessResult to_file = Strata({"print", "-o", "out.prn", "a.bas"});
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  const ProcessResult to_stdout = Strata({"print", "-o", "-", "a.bas"});
  EXPECT_TRUE(Read("out.prn") == to_stdout.out) << "the old file is replaced whole";
  // No staging file is left beside the finished printout.
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"a.bas", "out.prn"}));

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"print", "-o", "/dev/null", "a.bas"},
        std::vector<std::string>{"clean", "-o", "/dev/null", "a.bas"}}) {
    const ProcessResult result = Strata(args);
    EXPECT_EQ(result.status, 0) << result.err;
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    // A regular file moved over the path would no longer be a character device.
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null was replaced";
  }
  // With -o given, clean writes no a.new beside the source either.
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"a.bas", "out.prn"}));
}

TEST_F(BatchCommandTest, AFailureNamesWhatFailedAndTheSystemsReason) {
  Write("a.bas", kCount);
  Write("long.bas", "PRINT 1\r\n" + std::string(32769, 'A') + "\r\nPRINT 2\r\n");
  const std::string nowhere = "STRATA_PRINTER=" + (host_ / "nodir/lpt").string();
  const struct {
    std::vector<std::string> args;
    const char* printer;  // STRATA_PRINTER, or nothing
    std::string message;
  } cases[] = {
      {{"print", "-o", "nodir/x.prn", "a.bas"}, nullptr, "nodir/x.prn: No such file or directory"},
      {{"print", "-o", "nodir/x.pdf", "a.bas"}, nullptr, "nodir/x.pdf: No such file or directory"},
      {{"print", "-o", "a.bas/x.prn", "a.bas"}, nullptr, "a.bas/x.prn: Not a directory"},
      {{"print", "-o", "/dev/full", "a.bas"}, nullptr, "/dev/full: No space left on device"},
      {{"print", "-o", ".", "a.bas"}, nullptr, ".: Is a directory"},
      {{"clean", "-o", "nodir/x.bas", "a.bas"}, nullptr, "nodir/x.bas: No such file or directory"},
      {{"clean", "-o", "/dev/full", "a.bas"}, nullptr, "/dev/full: No space left on device"},
      {{"print", "a.bas"}, "|nosuchcmd-strata", "printer '|nosuchcmd-strata': command not found"},
      {{"print", "a.bas"}, "|cat >/dev/null; exit 3", "printer '|cat >/dev/null; exit 3': command exited with status 3"},
      {{"print", "a.bas"}, "|cat >/dev/null; kill -9 $$",
       "printer '|cat >/dev/null; kill -9 $$': command killed by signal 9 (Killed)"},
      {{"print", "a.bas"}, "", (host_ / "nodir/lpt").string() + ": No such file or directory"},
      // A failure in the source's own run names its line.
      {{"clean", "--stdout", "long.bas"}, nullptr, "long.bas:2: Illegal function call"},
      {{"list", "long.bas"}, nullptr, "long.bas:2: Illegal function call"},
      {{"print", "-o", "-", "long.bas"}, nullptr, "long.bas:2: Illegal function call"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown + (c.printer ? c.printer : ""));
    std::vector<std::string> environment = {kEpoch};
    if (c.printer != nullptr) {
      environment.push_back(c.printer[0] == '\0' ? nowhere : std::string("STRATA_PRINTER=") + c.printer);
    }
    const ProcessResult result = Strata(c.args, "", environment);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "strata: " + c.message + "\n");
  }
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"a.bas", "long.bas"})) << "nothing left behind";
}

TEST_F(BatchCommandTest, ACleanedCopyThatCannotReplaceItsTargetIsNamed) {
  Write("a.bas", kCount);
  ASSERT_EQ(Strata({"clean", "a.bas"}).status, 0);
  const std::string copy = Read("a.new");
  const std::string target = (host_ / "a.new").string();
  // An immutable target cannot be replaced, even by its owner.
  if (std::system(("chattr +i '" + target + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no immutable files here (chattr +i needs CAP_LINUX_IMMUTABLE)";
  }
  Write("a.bas", "PRINT 2\r\n");
  const ProcessResult result = Strata({"clean", "a.bas"});
  std::system(("chattr -i '" + target + "'").c_str());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "strata: a.new: Operation not permitted\n");
  EXPECT_EQ(Read("a.new"), copy);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"a.bas", "a.new"}));
}

/// The index lines of a listing or a printout (name, type, page), in order.
std::vector<std::string> IndexEntries(std::string_view text) {
  std::vector<std::string> entries;
  const std::string_view types[] = {"LABEL", "SUBROUTINE", "FUNCTION"};
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    // An index line: the name from column 1, the type from column 45, the
    // page behind it.
    if (line.size() < 46) continue;
    const std::string_view rest = line.substr(44);
    for (std::string_view type : types) {
      if (!rest.starts_with(type)) continue;
      const std::size_t digits = rest.find_last_not_of("0123456789");
      if (digits == std::string_view::npos || digits + 1 == rest.size()) continue;
      entries.push_back(std::string(line.substr(0, line.find(' '))) + " " + std::string(type) +
                        " " + std::string(rest.substr(digits + 1)));
    }
  }
  return entries;
}

TEST_F(BatchCommandTest, ListsIndexGivesThePagesOfThePrintout) {
  STRATA_NEEDS_CORPUS();
  // Programs with long lines, whose cut pieces the printout counts.
  for (const char* program : {"inferno986return__qbasic-samples/REVERSI.BAS",
                              "DualBrain__qbasic/ZIELQ.BAS", "Zannick__qbasic-programs/CHESS.BAS"}) {
    SCOPED_TRACE(program);
    const std::string path = CorpusPath(program);
    const ProcessResult listed = Strata({"list", path});
    const ProcessResult printed = Strata({"print", "-o", "-", path});
    ASSERT_EQ(listed.status, 0) << listed.err;
    ASSERT_EQ(printed.status, 0) << printed.err;
    const std::vector<std::string> on_paper = IndexEntries(printed.out);
    ASSERT_FALSE(on_paper.empty());
    EXPECT_EQ(IndexEntries(listed.out), on_paper);
  }

  // No names, no index; the printout keeps its index page.
  Write("plain.bas", "PRINT 1\r\n");
  const ProcessResult plain = Strata({"list", "plain.bas"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, "PRINT 1\n");
  EXPECT_NE(Strata({"print", "-o", "-", "plain.bas"}).out.find("I N D E X"), std::string::npos);
}

/// Code page 437 text in UTF-8: ASCII as it is, every other byte as the
/// character it is in the code page.
std::string Cp437TextInUtf8(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      text.push_back(c);
    } else {
      text.append(::strata::Cp437ToUtf8(byte));
    }
  }
  return text;
}

TEST_F(BatchCommandTest, AUtf8SourceIsShownPrintedAndCleanedInItsOwnEncoding) {
  // One program in UTF-8 and in code page 437, whose characters the PC has
  // (in its remarks and strings: a name is plain ASCII).
  const std::string utf8 =
      "' Gr\u00FC\u00DFe\r\nSUB Show\r\nPRINT \"caf\u00E9\"\r\nEND SUB\r\n"
      "Start:\r\nFOR I = 1 TO 2\r\nIF I THEN PRINT \"\u00BD\" ' Sch\u00F6n\r\nNEXT I\r\n";
  const std::string cp437 = Utf8ToCp437(utf8);
  ASSERT_EQ(cp437.find('?'), std::string::npos);
  Write("u/p.bas", utf8);
  Write("c/p.bas", cp437);

  // The listing shows the characters of either.
  const ProcessResult listed = Strata({"list", "--color=never", "u/p.bas"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("' Gr\u00FC\u00DFe\n"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out, Strata({"list", "--color=never", "c/p.bas"}).out);
  const ProcessResult html = Strata({"list", "--html", "u/p.bas"});
  EXPECT_NE(html.out.find("' Sch\u00F6n"), std::string::npos);
  EXPECT_EQ(html.out, Strata({"list", "--html", "u/p.bas"}).out);
  // Told to read it as code page 437, it shows the UTF-8 bytes as the PC would.
  EXPECT_NE(Strata({"list", "--encoding=cp437", "u/p.bas"}).out.find("' Gr\u251C\u255D"),
            std::string::npos);

  // The printer takes code page 437 bytes: the same printout from both.
  const ProcessResult printed = Strata({"print", "-o", "-", "u/p.bas"});
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_NE(printed.out.find("' Gr\x81\xE1" "e\r\n"), std::string::npos);
  EXPECT_TRUE(printed.out == Strata({"print", "-o", "-", "c/p.bas"}).out);
  ASSERT_EQ(Strata({"print", "-o", "u.pdf", "u/p.bas"}).status, 0);
  std::string page;
  for (const std::string& line : PdfPageText((host_ / "u.pdf").string(), 1)) page += line + "\n";
  EXPECT_NE(page.find("' Gr\u00FC\u00DFe"), std::string::npos) << page;
  EXPECT_NE(page.find("PRINT \"caf\u00E9\""), std::string::npos) << page;

  // The cleaned copy is in the source's encoding, its boxes too.
  for (const char* dir : {"u", "c"}) {
    const ProcessResult cleaned = Strata({"clean", "--comments", std::string(dir) + "/p.bas"});
    EXPECT_EQ(cleaned.status, 0) << cleaned.err;
  }
  const std::string utf8_copy = Read("u/p.new");
  EXPECT_NE(utf8_copy.find("'\u2554\u2550"), std::string::npos) << "UTF-8 box characters";
  EXPECT_EQ(utf8_copy, Cp437TextInUtf8(Read("c/p.new")));
  const ProcessResult iconv =
      RunProcess({"/usr/bin/iconv", "-f", "UTF-8", "-t", "UTF-8", (host_ / "u/p.new").string()});
  EXPECT_EQ(iconv.status, 0) << iconv.err;
  EXPECT_TRUE(iconv.out == utf8_copy);
  EXPECT_TRUE(Strata({"clean", "--comments", "--stdout", "c/p.bas"}).out == Read("c/p.new"));
  // Read from standard input, its encoding is told from its bytes all the same.
  EXPECT_TRUE(Strata({"clean", "--comments", "--stdout", "-"}, utf8).out == utf8_copy);

  // A character the PC lacks is printed as "?", and never as a printer code.
  Write("euro.bas", "PRINT \"5 \u20AC \u2190\"\r\n");
  EXPECT_NE(Strata({"print", "-o", "-", "euro.bas"}).out.find("PRINT\x1b" "F \"5 ? ?\""),
            std::string::npos);
}

TEST_F(BatchCommandTest, AUtf8FileNameIsHeadedInItsCharacters) {
  Write("caf\u00E9.bas", "PRINT 1\r\n");
  const ProcessResult printed = Strata({"print", "-o", "-", "caf\u00E9.bas"});
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_NE(printed.out.find("CAF\x82.BAS 07-04-1994 PAGE# 1"), std::string::npos);
  ASSERT_EQ(Strata({"print", "-o", "out.pdf", "caf\u00E9.bas"}).status, 0);
  const std::vector<std::string> page = PdfPageText((host_ / "out.pdf").string(), 1);
  ASSERT_GE(page.size(), 2u);
  EXPECT_NE(page[1].find("CAF\u00E9.BAS 07-04-1994 PAGE# 1"), std::string::npos) << page[1];
}

}  // namespace
}  // namespace strata::testing
