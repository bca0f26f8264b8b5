// strata format end to end: the real binary as a child process over folder
// trees of its own, in place, checked, as a diff, as a filter, in parallel.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/subprocess.h"

namespace strata::testing {
namespace {

namespace fs = std::filesystem;

// Runs the strata binary as a child process and judges it by exit status, both output streams and
// the files it leaves. Each test fills a fresh temporary folder through Write, starts the binary
// there through Strata, and compares bytes with Read or Tree and modification times with MTime,
// which show a rewrite that kept the bytes. Every run gets kEpoch in its environment. The statuses
// expected are 0 for done, 1 for files that would change, 2 for a missing file or bad usage and 3
// for a refused source. The last two tests need the corpus.
constexpr const char* kEpoch = "SOURCE_DATE_EPOCH=773323200";

/// An untidy program and its formatted copy, in LF.
const std::string kUntidy = "IF A THEN B\n\nX = 1: Y = 2";
// The one-line IF becomes a block, the joined assignments get a line each, and the empty line
// between them stays. kUntidy has no final line end but its formatted copy has one, so a file
// holding kUntidy changes at its end too.
const std::string kUntidyFormatted =
    "     IF A THEN\n"
    "          B\n"
    "     END IF\n"
    "\n"
    "X = 1\n"
    "Y = 2\n";

/// The same text with CR LF line ends.
std::string CrLf(const std::string& lf) {
  // Expects text with bare LFs: a CR goes in front of each LF whatever precedes it, so text
  // already in CR LF would come out as CR CR LF.
  std::string out;
  for (char c : lf) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

/// The text without its CRs and without its empty lines.
std::string WithoutBlankLines(std::string text) {
  // CRs go first, so that an empty CR LF line has zero length below and both styles compare equal.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Only zero-length lines are dropped; a line of spaces is kept. Each kept line gets an LF,
    // even an unended last one: "A\r\n\r\nB" gives "A\nB\n".
    if (end > start) out.append(text, start, end - start).push_back('\n');
    start = end + 1;
  }
  return out;
}

/// The path of a program on the PATH; empty when there is none.
std::string Installed(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  // The bound is inclusive so that an empty last entry gets its turn, as in "/bin:". When no colon
  // is left, end is clamped to the size, and start then passes it and ends the loop.
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return std::string();
}

// Fixture that owns one temporary directory per test. Paths given to its helpers are relative to
// that directory, and so are the paths in the command lines, which is why the expected messages
// can name files without it.
class FormatCommandTest : public ::testing::Test {
 protected:
  FormatCommandTest() {
    // mkdtemp replaces the six X characters in the buffer it is given, so the pattern has to be a
    // writable string and not a literal.
    std::string pattern = (fs::temp_directory_path() / "strata-format-XXXXXX").string();
    host_ = ::mkdtemp(pattern.data());
  }
  // remove_all deletes symbolic links themselves and does not follow them, so links made by a test
  // cannot lead the cleanup elsewhere.
  ~FormatCommandTest() override { fs::remove_all(host_); }

  /// The binary in the test's directory; with `one_processor`, held to one
  /// processor, so that it formats one file after the other.
  ProcessResult Strata(std::vector<std::string> args, const std::string& input = "",
                       bool one_processor = false) const {
    // Both inserts go to the front, so the binary has to be added first: the result is taskset,
    // -c, 0, the binary, then the arguments. A caller that asks for one processor must have
    // checked that taskset is installed, since Installed gives an empty string otherwise.
    args.insert(args.begin(), STRATA_BINARY);
    if (one_processor) args.insert(args.begin(), {Installed("taskset"), "-c", "0"});
    return RunProcess(args, input, {kEpoch}, host_.string());
  }
  void Write(const fs::path& path, std::string_view bytes) const {
    const fs::path full = host_ / path;
    fs::create_directories(full.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before a child process starts. An existing file is replaced, and binary mode keeps the line
    // ends as given.
    std::ofstream(full, std::ios::binary) << bytes;
  }
  std::string Read(const fs::path& path) const { return ReadHostFile((host_ / path).string()); }
  /// The modification time, to the nanosecond.
  struct timespec MTime(const fs::path& path) const {
    struct stat st {};
    // lstat reads a link's own time, not its target's. A missing file fails the test here but
    // leaves the zeroed time to be returned.
    EXPECT_EQ(::lstat((host_ / path).c_str(), &st), 0) << path;
    return st.st_mtim;
  }
  static bool Same(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }
  /// Every regular file below a folder with its bytes.
  std::map<std::string, std::string> Tree(const fs::path& folder) const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(host_ / folder)) {
      // is_regular_file follows links, so a link to a file has to be excluded by itself. Linked
      // directories are not entered, which is the iterator's default. The map sorts by path, so
      // two trees compare equal whatever order the directories list their entries in.
      if (entry.is_regular_file() && !entry.is_symlink()) {
        files[fs::relative(entry.path(), host_ / folder).string()] =
            ReadHostFile(entry.path().string());
      }
    }
    return files;
  }
  /// A little time, so that a file written again would show a new mtime.
  static void LetTimePass() { ::usleep(20000); }

  fs::path host_;
};

// Covers a walk in place: which files it picks up, what each holds afterwards, and that mode,
// links and the time of unchanged files survive. A second run then has to write nothing.
TEST_F(FormatCommandTest, AFolderIsFormattedInPlaceKeepingLineEndsModesAndLinks) {
  // What the walk finds, with the text each file must hold afterwards.
  struct Case {
    const char* path;
    std::string source;
    std::string formatted;
  };
  // The suffix is matched in any case and .bi files count as well. In CRLF.BAS the line of three
  // spaces comes out empty but is not dropped. In mixed.bAs two LF lines outvote one CR LF line.
  const std::vector<Case> found = {
      {"tree/lf.bas", kUntidy, kUntidyFormatted},
      {"tree/dos/CRLF.BAS", "FOR I = 1 TO 2\r\nPRINT I\r\n\r\n   \r\nNEXT I\r\n",
       "     FOR I = 1 TO 2\r\n          PRINT I\r\n\r\n\r\n     NEXT I\r\n"},
      {"tree/dos/Inc.Bi", CrLf(kUntidy), CrLf(kUntidyFormatted)},
      // Mixed line ends take the more common one.
      {"tree/mixed.bAs", "X = 1\r\nY = 2\nZ = 3\n", "X = 1\nY = 2\nZ = 3\n"},
      {"tree/tidy.bas", kUntidyFormatted, kUntidyFormatted},
      {"outside/target.bas", kUntidy, kUntidyFormatted},  // through tree/link.bas
  };
  // What the walk passes over.
  const std::vector<const char*> passed = {"tree/.hidden/h.bas", "tree/notes.txt",
                                           "outside/untidy.bas", "tree/.dot.bas"};
  for (const Case& c : found) Write(c.path, c.source);
  for (const char* path : passed) Write(path, kUntidy);
  fs::create_symlink("../outside/target.bas", host_ / "tree/link.bas");
  // outside/untidy.bas can be reached only through this link to a folder, so its staying untidy
  // shows that the walk does not enter linked folders, while link.bas, a link to a file, is
  // followed.
  fs::create_directory_symlink("../outside", host_ / "tree/linked");
  // A mode set explicitly before the run, so that a file replaced by a new one with default
  // permissions would show up below.
  fs::permissions(host_ / "tree/lf.bas", fs::perms(0640));
  const struct timespec tidy_time = MTime("tree/tidy.bas");
  const struct timespec passed_time = MTime("tree/notes.txt");
  // The times are taken before this pause, so a write during the run would get a later one.
  LetTimePass();

  const ProcessResult result = Strata({"format", "tree"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  for (const Case& c : found) EXPECT_EQ(Read(c.path), c.formatted) << c.path;
  for (const char* path : passed) EXPECT_EQ(Read(path), kUntidy) << path << " was touched";
  EXPECT_TRUE(Same(MTime("tree/tidy.bas"), tidy_time)) << "a tidy file was written";
  EXPECT_TRUE(Same(MTime("tree/notes.txt"), passed_time));
  EXPECT_EQ(fs::status(host_ / "tree/lf.bas").permissions(), fs::perms(0640));
  EXPECT_TRUE(fs::is_symlink(host_ / "tree/link.bas")) << "the link was replaced";
  EXPECT_EQ(fs::read_symlink(host_ / "tree/link.bas"), "../outside/target.bas");
  // No staged file is left anywhere.
  EXPECT_EQ(Tree("tree").size(), 8u);
  // Tree leaves out links, so the eight files under tree are the five formatted ones and the three
  // passed over; outside holds the link's target and the untidy file.
  EXPECT_EQ(Tree("outside").size(), 2u);

  // Formatted once, it stays: nothing is written a second time.
  const struct timespec formatted_time = MTime("tree/dos/CRLF.BAS");
  LetTimePass();
  const ProcessResult again = Strata({"format", "tree"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(Same(MTime("tree/dos/CRLF.BAS"), formatted_time));
  const ProcessResult checked = Strata({"format", "--check", "tree"});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_EQ(checked.out, "");
}

TEST_F(FormatCommandTest, CheckNamesTheFilesToFormatAndWritesNothing) {
  Write("tidy.bas", kUntidyFormatted);
  Write("untidy.bas", kUntidy);
  Write("sub/other.BI", CrLf(kUntidy));
  LetTimePass();
  const struct timespec untidy_time = MTime("untidy.bas");

  const ProcessResult tidy = Strata({"format", "--check", "tidy.bas"});
  EXPECT_EQ(tidy.status, 0) << tidy.err;
  EXPECT_EQ(tidy.out, "");

  // tidy.bas is named and also found through the folder, yet is not listed, as it needs no change.
  // Paths found under "." are printed without a leading "./".
  const ProcessResult untidy = Strata({"format", "--check", "tidy.bas", "."});
  EXPECT_EQ(untidy.status, 1) << untidy.err;
  EXPECT_EQ(untidy.out, "sub/other.BI\nuntidy.bas\n") << "the paths as found, in order";
  EXPECT_EQ(untidy.err, "");
  EXPECT_EQ(Read("untidy.bas"), kUntidy);
  EXPECT_TRUE(Same(MTime("untidy.bas"), untidy_time));
  EXPECT_EQ(Read("sub/other.BI"), CrLf(kUntidy));
}

TEST_F(FormatCommandTest, DiffAppliesWithPatch) {
  // Sources with and without a last line end, in both styles.
  const std::vector<std::string> sources = {kUntidy, kUntidy + "\n", CrLf(kUntidy),
                                            "PRINT 1\nPRINT 2", "X = 1: Y = 2\n"};
  // All sources share the test's directory, so both folders are cleared each round. Copy a is
  // changed by the patch program and copy b by strata itself, and the two must end up equal.
  for (std::size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE("source " + std::to_string(i));
    fs::remove_all(host_ / "a");
    fs::remove_all(host_ / "b");
    Write("a/p.bas", sources[i]);
    Write("b/p.bas", sources[i]);
    const ProcessResult diff = Strata({"format", "--diff", "a/p.bas"});
    ASSERT_EQ(diff.status, 1) << diff.err;
    // rfind with position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(diff.out.rfind("--- a/p.bas\n+++ a/p.bas\n@@ ", 0), 0u) << diff.out;
    // The formatted side ends in a line end, so the marker can come only from a source without
    // one: the first, third and fourth here.
    const bool unended = sources[i].back() != '\n';
    EXPECT_EQ(diff.out.find("\\ No newline at end of file\n") != std::string::npos, unended);
    EXPECT_EQ(Read("a/p.bas"), sources[i]) << "--diff wrote";

    Write("fix.patch", diff.out);
    ASSERT_FALSE(Installed("patch").empty()) << "patch is needed";
    // -p0 takes the path in the diff header as it stands, so the patch lands on a/p.bas below the
    // working directory.
    const ProcessResult patched = RunProcess({Installed("patch"), "-p0", "-s", "-i", "fix.patch"}, "", {},
                                             host_.string());
    EXPECT_EQ(patched.status, 0) << patched.out << patched.err;
    ASSERT_EQ(Strata({"format", "b/p.bas"}).status, 0);
    EXPECT_EQ(Read("a/p.bas"), Read("b/p.bas")) << "the patch gives the formatted file";

    // Both: the path, then its diff.
    const ProcessResult both = Strata({"format", "--check", "--diff", "b/p.bas"});
    EXPECT_EQ(both.status, 0) << "formatted already: " << both.out;
  }
  Write("c.bas", kUntidy);
  const ProcessResult both = Strata({"format", "--check", "--diff", "c.bas"});
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(both.out.rfind("c.bas\n--- c.bas\n+++ c.bas\n", 0), 0u) << both.out;
}

TEST_F(FormatCommandTest, StandardInputIsFormattedToStandardOutput) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Empty input stays empty, with no line end added, and input made of blank lines alone keeps
  // each of them.
  const std::vector<Case> cases = {
      {kUntidy, kUntidyFormatted},
      {CrLf(kUntidy), CrLf(kUntidyFormatted)},
      {kUntidyFormatted, kUntidyFormatted},
      {"", ""},
      {"\n\n", "\n\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = Strata({"format", "-"}, c.in);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.out) << c.in;
  }
  // Has to come before the write below, as the directory is empty only until then.
  EXPECT_TRUE(fs::is_empty(host_)) << "a filter wrote a file";

  // --stdout does the same for files and leaves them.
  Write("a.bas", kUntidy);
  // A file named twice is written out twice. The status is 0 although the file is untidy, unlike
  // with --check and --diff.
  const ProcessResult to_stdout = Strata({"format", "--stdout", "a.bas", "a.bas"});
  EXPECT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out, kUntidyFormatted + kUntidyFormatted);
  EXPECT_EQ(Read("a.bas"), kUntidy);
}

TEST_F(FormatCommandTest, AFileThatCannotBeFormattedIsLeftAndTheOthersAreDone) {
  // Text behind a Ctrl-Z is never read, so a copy would lose it; what DOS
  // files carry after their end is no text.
  const std::string cut = "PRINT 1: PRINT 2\r\n\x1aPRINT 3\r\n";
  // The second mark, the line end, the space and the tab after the first Ctrl-Z count as padding,
  // so the file is formatted and they are dropped. sizeof less one leaves out the terminating
  // zero.
  constexpr char kPadded[] = "PRINT 1: PRINT 2\r\n\x1a\x1a\r\n \t";
  Write("padded.bas", std::string(kPadded, sizeof kPadded - 1));
  const ProcessResult padded = Strata({"format", "padded.bas"});
  EXPECT_EQ(padded.status, 0) << padded.err;
  EXPECT_EQ(Read("padded.bas"), "PRINT 1\r\nPRINT 2\r\n");
  Write("cut.bas", cut);
  Write("untidy.bas", kUntidy);
  LetTimePass();
  const struct timespec cut_time = MTime("cut.bas");
  const std::string why = "text after the end-of-file mark (Ctrl-Z) would be lost: not formatted\n";

  const ProcessResult in_place = Strata({"format", "cut.bas", "untidy.bas"});
  EXPECT_EQ(in_place.status, 3);
  EXPECT_EQ(in_place.err, "strata: cut.bas:2: " + why);
  EXPECT_EQ(Read("cut.bas"), cut);
  EXPECT_TRUE(Same(MTime("cut.bas"), cut_time));
  EXPECT_EQ(Read("untidy.bas"), kUntidyFormatted) << "the next file is done";

  // Each way of producing output must refuse the source before a byte gets out. The same bytes are
  // passed as standard input for the sake of "-", and the last argument is the name the message
  // carries.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"format", "-"}, {"format", "--stdout", "cut.bas"},
        {"format", "--check", "cut.bas"}, {"format", "--diff", "cut.bas"}}) {
    SCOPED_TRACE(args.back());
    const ProcessResult result = Strata(args, cut);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.out, "") << "a copy got out";
    EXPECT_EQ(result.err, "strata: " + args.back() + ":2: " + why);
  }

  // The highest status wins: a missing file (2) beside a refused one (3),
  // a file to change (1) beside a missing one.
  Write("untidy.bas", kUntidy);
  // untidy.bas was formatted by the run in place above, so it is written anew for the --check run
  // that follows; otherwise that run would have nothing to list.
  EXPECT_EQ(Strata({"format", "gone.bas", "cut.bas"}).status, 3);
  const ProcessResult missing = Strata({"format", "--check", "untidy.bas", "gone.bas"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "untidy.bas\n");
  EXPECT_EQ(missing.err, "strata: gone.bas: File not found (tried GONE.BAS)\n");
  EXPECT_EQ(Strata({"format", "--check", "--stdout", "untidy.bas"}).status, 2) << "bad usage";
}

TEST_F(FormatCommandTest, CommentBoxesAreWrittenInTheSourcesEncoding) {
  // The e is written as \x65 because a plain e is a hex digit and would be read as part of the
  // escape before it.
  const std::string source = "PRINT \"Gr\xC3\xBC\xC3\x9F\x65\"\nDO\nLOOP\n";  // Grüße in UTF-8
  const std::string utf8_corner = "'\xE2\x95\x94";                      // '╔ in UTF-8
  const std::string cp437_corner = "'\xC9";                               // '╔ in code page 437
  struct Case {
    std::vector<std::string> options;
    std::string corner;
  };
  const std::vector<Case> cases = {
      {{}, utf8_corner},
      {{"--encoding=utf-8"}, utf8_corner},
      {{"--encoding=cp437"}, cp437_corner},
  };
  // With no option the corner is expected in UTF-8, taken from the source's own bytes; with cp437
  // it is a single byte while the string in the program keeps its UTF-8 bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "auto" : c.options.front());
    Write("u.bas", source);
    std::vector<std::string> args = {"format", "--comments"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("u.bas");
    const ProcessResult formatted = Strata(args);
    EXPECT_EQ(formatted.status, 0) << formatted.err;
    const std::string copy = Read("u.bas");
    EXPECT_NE(copy.find("\n     " + c.corner), std::string::npos) << copy;
    // Fourteen bytes reach from PRINT through the e, which covers both two-byte letters.
    EXPECT_EQ(copy.rfind(source.substr(0, 14), 0), 0u) << "the text stays as written";
    // --check goes in right after the subcommand, with the other options unchanged, so the second
    // run judges the file by the same rules and must not want another box.
    args.insert(args.begin() + 1, "--check");
    const ProcessResult checked = Strata(args);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  }
}

TEST_F(FormatCommandTest, AParallelRunGivesTheBytesAndMessagesOfASequentialOne) {
  STRATA_NEEDS_CORPUS();
  if (Installed("taskset").empty()) GTEST_SKIP() << "no taskset to hold the run to one processor";
  // Programs of every size, some refused, one not text, in a tree.
  int count = 0;
  for (const std::string& program : CorpusTextFiles()) {
    const fs::path folder = fs::path("one") / std::to_string(count++);
    Write(folder / "a.bas", ReadHostFile(CorpusPath(program)));
    Write(folder / "b.bas", kUntidy);
  }
  Write("one/cut.bas", "PRINT 1\n\x1aPRINT 2\n");
  // The length is passed because the bytes include a zero, at which a string built from the
  // pointer alone would end.
  Write("one/fast.bas", std::string("\xFC\x01\x00\x1b\x45", 5));
  // Copied before any run, because the last comparison formats in place and needs two equal
  // untouched trees.
  fs::copy(host_ / "one", host_ / "two", fs::copy_options::recursive);

  // These options write no file, so both runs can read the same tree and their messages need no
  // renaming.
  for (const char* option : {"--check", "--diff", "--stdout"}) {
    SCOPED_TRACE(option);
    const ProcessResult sequential = Strata({"format", option, "one"}, "", true);
    const ProcessResult parallel = Strata({"format", option, "one"});
    EXPECT_EQ(parallel.status, sequential.status);
    // Compared as a bool so that a failure does not print the output of the whole corpus.
    EXPECT_TRUE(parallel.out == sequential.out) << "standard output differs";
    EXPECT_EQ(parallel.err, sequential.err);
    EXPECT_NE(sequential.err.find("strata: one/cut.bas:2: "), std::string::npos)
        << sequential.err;
  }
  const ProcessResult sequential = Strata({"format", "one"}, "", true);
  const ProcessResult parallel = Strata({"format", "two"});
  EXPECT_EQ(parallel.status, sequential.status);
  EXPECT_EQ(parallel.status, 3);
  std::string renamed = parallel.err;
  // Both prefixes are 12 characters long. Each replacement removes a match and creates none, so
  // the loop ends once the messages name the first tree throughout.
  for (std::size_t at; (at = renamed.find("strata: two/")) != std::string::npos;) {
    renamed.replace(at, 12, "strata: one/");
  }
  EXPECT_EQ(renamed, sequential.err);
  EXPECT_TRUE(Tree("one") == Tree("two")) << "the trees differ";
}

TEST_F(FormatCommandTest, TheCorpusFormattedOnceIsFormattedInBothLineEndStyles) {
  STRATA_NEEDS_CORPUS();
  for (const bool cr_lf : {false, true}) {
    SCOPED_TRACE(cr_lf ? "CR LF" : "LF");
    fs::remove_all(host_ / "corpus");
    // Each program with its lines ended in the one style; a Ctrl-Z and what
    // follows it stay as they are.
    std::map<std::string, std::string> sources;
    std::vector<std::string> cut;
    for (const std::string& program : CorpusTextFiles()) {
      const std::string bytes = ReadHostFile(CorpusPath(program));
      // Without a mark, find gives npos and the minimum is the full size, so all of the text gets
      // its line ends changed and rest is empty.
      const std::size_t ctrl_z = std::min(bytes.find('\x1a'), bytes.size());
      std::string lines;
      for (std::size_t i = 0; i < ctrl_z; ++i) {
        // The CR of a pair is skipped and its LF then writes the line end; a lone CR counts as a
        // line end too. In LF style "A\r\nB\rC" becomes "A\nB\nC".
        if (bytes[i] == '\r' && i + 1 < ctrl_z && bytes[i + 1] == '\n') continue;
        if (bytes[i] == '\r' || bytes[i] == '\n') {
          lines.append(cr_lf ? "\r\n" : "\n");
        } else {
          lines.push_back(bytes[i]);
        }
      }
      const std::string rest = bytes.substr(ctrl_z);
      // Anything after the mark besides these six bytes is text that a copy would lose, so the
      // file is expected to be refused. The length is given because the set contains a zero byte.
      if (rest.find_first_not_of(std::string("\x1a\0\r\n \t", 6)) != std::string::npos) {
        cut.push_back("corpus/" + program);
      }
      sources[program] = lines + rest;
      Write("corpus/" + program, sources[program]);
    }
    // Without this, an empty corpus would pass every loop below unchecked.
    ASSERT_FALSE(sources.empty());

    const ProcessResult formatted = Strata({"format", "corpus"});
    EXPECT_EQ(formatted.status, cut.empty() ? 0 : 3) << formatted.err;
    const ProcessResult checked = Strata({"format", "--check", "corpus"});
    EXPECT_EQ(checked.out, "") << "formatting a formatted file changes it";
    // Refused files were left as they were, so the second run must refuse them again with the same
    // messages.
    EXPECT_EQ(checked.err, formatted.err);
    // Only a file that would lose text is refused, and each is named.
    for (const std::string& path : cut) {
      EXPECT_NE(checked.err.find("strata: " + path + ":"), std::string::npos) << path;
    }
    // One message line per refused file, so with the names found above no other file can have been
    // reported.
    EXPECT_EQ(std::count(checked.err.begin(), checked.err.end(), '\n'),
              static_cast<long>(cut.size()))
        << checked.err;

    for (const auto& [program, source] : sources) {
      if (std::find(cut.begin(), cut.end(), "corpus/" + program) != cut.end()) continue;
      SCOPED_TRACE(program);
      const std::string copy = Read("corpus/" + program);
      // The line ends of the style, every one, and one at the end.
      const long lf = std::count(copy.begin(), copy.end(), '\n');
      // In CR LF style there must be as many CRs as LFs, in LF style none.
      EXPECT_EQ(std::count(copy.begin(), copy.end(), '\r'), cr_lf ? lf : 0);
      if (!copy.empty()) {
        EXPECT_EQ(copy.back(), '\n');
      }
      // Apart from its blank lines and line ends it is the cleaned copy.
      const ProcessResult cleaned = Strata({"clean", "--stdout", "corpus/" + program});
      ASSERT_EQ(cleaned.status, 0) << cleaned.err;
      EXPECT_TRUE(WithoutBlankLines(copy) == WithoutBlankLines(cleaned.out));
      // Every blank line of the source is there.
      const auto blank_lines = [](const std::string& text) {
        // Text from the mark on is not counted, since a formatted copy does not carry it.
        std::string plain = text.substr(0, std::min(text.find('\x1a'), text.size()));
        plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
        long count = 0;
        std::size_t start = 0;
        while (start < plain.size()) {
          std::size_t end = std::min(plain.find('\n', start), plain.size());
          // A line counts when it is empty or holds only spaces; a tab makes it not blank.
          // find_first_not_of stops at the LF, which is end, or gives npos, which is larger. "A\n
          // \n\nB" counts 2.
          if (plain.find_first_not_of(' ', start) >= end) ++count;
          start = end + 1;
        }
        return count;
      };
      EXPECT_EQ(blank_lines(copy), blank_lines(source));
    }
  }
}

}  // namespace
}  // namespace strata::testing
