// The outputs of the batch commands meeting failures, planted links, full
// disks, named pipes and closed descriptors: an earlier output is replaced
// only by a complete one, no temporary file is left, no link is followed
// into another file, and no wait is endless. The real binary runs as a
// child process in a temporary directory of its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/corpus.h"
#include "support/subprocess.h"

namespace strata::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEpoch = "SOURCE_DATE_EPOCH=773323200";

const std::string kCount =
    "' Count down from N\r\n"
    "FOR I = N TO 1 STEP -1\r\n"
    "  IF I MOD 2 = 0 THEN PRINT I; \"even\"\r\n"
    "NEXT I\r\n";

/// A program whose third line is longer than a text can be: its run is
/// refused there ("Illegal function call"), after its first lines went out.
std::string RefusedProgram() {
  return "PRINT 1\r\nPRINT 2\r\nPRINT \"" + std::string(32768, 'x') + "\"\r\nPRINT 3\r\n";
}

/// A program of many lines, whose outputs are several times its size.
std::string LongProgram(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "IF X THEN PRINT " + std::to_string(i) + ": GOTO " + std::to_string(i) + "\r\n";
  }
  return text;
}

class BatchOutputsTest : public ::testing::Test {
 protected:
  BatchOutputsTest() {
    std::string pattern = (fs::temp_directory_path() / "strata-outputs-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  ~BatchOutputsTest() override { fs::remove_all(dir_); }

  ProcessResult Strata(std::vector<std::string> args, std::vector<std::string> environment = {},
                       const std::string& input = "") const {
    args.insert(args.begin(), STRATA_BINARY);
    environment.push_back(kEpoch);
    return RunProcess(args, input, environment, dir_.string());
  }
  /// A shell command line in the directory, with the binary as $STRATA.
  ProcessResult Shell(const std::string& script, std::vector<std::string> environment = {}) const {
    environment.push_back(kEpoch);
    environment.push_back(std::string("STRATA=") + STRATA_BINARY);
    return RunProcess({"/bin/sh", "-c", script}, "", environment, dir_.string());
  }
  void Write(const fs::path& path, std::string_view bytes) const {
    const fs::path full = dir_ / path;
    fs::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
  }
  std::string Read(const fs::path& path) const { return ReadHostFile((dir_ / path).string()); }
  /// The names in a directory, sorted.
  std::vector<std::string> Names(const fs::path& sub = ".") const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / sub)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

/// The commands that write a staged output, and where it goes.
struct StagedOutput {
  std::string name;
  std::vector<std::string> args;  // the source's name follows
  std::string output;
};

const StagedOutput kStagedOutputs[] = {
    {"print -o", {"print", "-o", "out.prn"}, "out.prn"},
    {"print -o PDF", {"print", "-o", "out.pdf"}, "out.pdf"},
    {"clean -o", {"clean", "-o", "out.new"}, "out.new"},
    {"clean", {"clean"}, "prog.new"},
};

TEST_F(BatchOutputsTest, AFailedRunLeavesTheEarlierOutputAsItWasAndNoOtherFile) {
  struct Failing {
    std::string name;
    std::vector<std::string> sources;
  };
  const Failing failing[] = {
      {"a line too long", {"prog.bas"}},
      {"a missing file after a good one", {"good.bas", "prog.bas", "gone.bas"}},
  };
  for (const StagedOutput& output : kStagedOutputs) {
    for (const Failing& failure : failing) {
      // A clean writes one copy per file: only its own file's failure counts.
      if (output.args[0] == "clean" && failure.sources.size() > 1) continue;
      SCOPED_TRACE(output.name + ", " + failure.name);
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      Write("good.bas", kCount);
      Write("prog.bas", RefusedProgram());
      Write(output.output, "EARLIER");
      const std::vector<std::string> before = Names();
      std::vector<std::string> args = output.args;
      args.insert(args.end(), failure.sources.begin(), failure.sources.end());
      const ProcessResult result = Strata(args);
      EXPECT_EQ(result.status, 2) << result.err;
      EXPECT_NE(result.err.find("prog.bas:3: Illegal function call"), std::string::npos)
          << result.err;
      EXPECT_TRUE(Read(output.output) == "EARLIER") << Read(output.output).size() << " bytes";
      EXPECT_EQ(Names(), before);
    }
  }
}

TEST_F(BatchOutputsTest, ALinkPlantedAtTheOutputOrBesideItLeadsNowhere) {
  for (const StagedOutput& output : kStagedOutputs) {
    SCOPED_TRACE(output.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Write("prog.bas", kCount);
    Write("victim", "VICTIM");
    const ProcessResult plain = Strata([&] {
      std::vector<std::string> args = output.args;
      args.push_back("prog.bas");
      return args;
    }());
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string expected = Read(output.output);
    fs::remove(dir_ / output.output);

    // The output's name is a link to another file, and links wait at the
    // names a temporary file beside it could once be guessed by ($$ is the
    // program's own process number after exec).
    fs::create_symlink("victim", dir_ / output.output);
    std::string script = "for name in '" + output.output + ".strata-tmp-'$$ .strata-tmp-$$; do " +
                         "ln -s planted-victim \"$name\"; done; exec \"$STRATA\"";
    for (const std::string& arg : output.args) script += " '" + arg + "'";
    const ProcessResult result = Shell(script + " prog.bas");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(Read("victim") == "VICTIM") << Read("victim").size() << " bytes";
    EXPECT_FALSE(fs::exists(dir_ / "planted-victim"));
    EXPECT_FALSE(fs::is_symlink(dir_ / output.output));
    EXPECT_TRUE(Read(output.output) == expected) << "the output differs from a plain run's";
  }
}

TEST_F(BatchOutputsTest, TextAfterACtrlZInMidFileIsNamedAndNoCleanedCopyLosesIt) {
  const std::string source = "PRINT 1\r\nPRINT 2\x1aPRINT 3\r\nPRINT 4\r\n";
  const std::string not_read =
      "strata: mark.bas:2: text after the end-of-file mark (Ctrl-Z) was not read\n";
  const std::string not_written =
      "strata: mark.bas:2: text after the end-of-file mark (Ctrl-Z) would be lost: no cleaned "
      "copy written\n";
  struct Case {
    std::vector<std::string> args;  // the source's name follows
    int status;
    std::string err;
    std::string output;  // a file that must hold what it held, or "" for none
  };
  const Case cases[] = {
      {{"list"}, 0, not_read, ""},
      {{"print", "-o", "-"}, 0, not_read, ""},
      {{"clean", "--stdout"}, 0, not_read, ""},
      {{"clean"}, 2, not_written, "mark.new"},
      {{"clean", "-o", "out.new"}, 2, not_written, "out.new"},
      {{"clean", "-o", "mark.bas"}, 2, not_written, "mark.bas"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("mark.bas");
    SCOPED_TRACE(args[0] + " " + (args.size() > 2 ? args[1] : ""));
    Write("mark.bas", source);
    Write("mark.new", "EARLIER");
    Write("out.new", "EARLIER");
    const ProcessResult result = Strata(args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    EXPECT_NE(result.out.find(c.output.empty() ? "PRINT" : ""), std::string::npos);
    EXPECT_EQ(result.out.find("3"), std::string::npos) << "text after the mark was read";
    if (!c.output.empty()) {
      EXPECT_EQ(Read(c.output), c.output == "mark.bas" ? source : "EARLIER");
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"mark.bas", "mark.new", "out.new"}));
  }

  // A printout to a file is written, with the note.
  const ProcessResult printed = Strata({"print", "-o", "out.prn", "mark.bas"});
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.err, not_read);
  EXPECT_TRUE(Read("out.prn") == Strata({"print", "-o", "-", "mark.bas"}).out);

  // A mark at the very end, with what DOS files carry after it, hides
  // nothing: not a word, and the copy is written.
  Write("mark.bas", "PRINT 1\r\n\x1a\r\n\x1a");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list", "mark.bas"}, std::vector<std::string>{"clean", "mark.bas"}}) {
    const ProcessResult quiet = Strata(args);
    EXPECT_EQ(quiet.status, 0) << args[0];
    EXPECT_EQ(quiet.err, "") << args[0];
  }
  EXPECT_EQ(Read("mark.new"), "PRINT 1\r\n");
}

TEST_F(BatchOutputsTest, AClosedStandardDescriptorIsNeverGivenToAnOutput) {
  // A run that writes a note on standard error while its printout is open.
  Write("mark.bas", "PRINT 1\r\n\x1aPRINT 2\r\n");
  const ProcessResult plain = Strata({"print", "-o", "-", "mark.bas"});
  ASSERT_EQ(plain.status, 0);
  ASSERT_FALSE(plain.out.empty());
  for (const char* closing : {"2>&-", "<&- >&- 2>&-", ">&-"}) {
    SCOPED_TRACE(closing);
    fs::remove(dir_ / "out.prn");
    const ProcessResult result =
        Shell(std::string("exec \"$STRATA\" print -o out.prn mark.bas ") + closing);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(Read("out.prn") == plain.out) << Read("out.prn").size() << " bytes";
  }
  // A listing to a closed standard output is not written into the source.
  const ProcessResult listed = Shell("exec \"$STRATA\" list mark.bas >&-");
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(Read("mark.bas"), "PRINT 1\r\n\x1aPRINT 2\r\n");
}

TEST_F(BatchOutputsTest, ASourceIsNeverItsOwnOutput) {
  const std::string source = kCount;
  // Each command line in the directory, run with the file size capped and
  // a time limit, so that a program feeding on its own output stops.
  struct Case {
    std::string command;
    std::string named;  // what the message names
  };
  const Case cases[] = {
      {"\"$STRATA\" print -o b.bas b.bas", "b.bas"},
      {"\"$STRATA\" print -o b.pdf b.pdf", "b.pdf"},
      {"\"$STRATA\" print -o - b.bas >> b.bas", "b.bas"},
      {"\"$STRATA\" print -o - - < b.bas >> b.bas", "-"},
      {"env STRATA_PRINTER=\"$PWD/b.bas\" \"$STRATA\" print b.bas", "b.bas"},
      {"env STRATA_PRINTER=\"$PWD/b.pdf\" \"$STRATA\" print b.pdf", "b.pdf"},
      {"\"$STRATA\" print -o out.lnk b.bas >> b.bas", "b.bas"},
      {"\"$STRATA\" list b.bas >> b.bas", "b.bas"},
      {"\"$STRATA\" clean --stdout b.bas >> b.bas", "b.bas"},
      {"\"$STRATA\" clean -o - b.bas >> b.bas", "b.bas"},
      {"\"$STRATA\" clean --diff b.bas >> b.bas", "b.bas"},
      {"\"$STRATA\" format --stdout b.bas >> b.bas", "b.bas"},
      {"\"$STRATA\" format --check b.bas >> b.bas", "b.bas"},
      {"\"$STRATA\" format --diff b.bas >> b.bas", "b.bas"},
      {"\"$STRATA\" format - < b.bas >> b.bas", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Write("b.bas", source);
    Write("b.pdf", source);
    // A name for standard output, as /dev/stdout is.
    fs::remove(dir_ / "out.lnk");
    fs::create_symlink("/proc/self/fd/1", dir_ / "out.lnk");
    const ProcessResult result = Shell("ulimit -f 2048; exec timeout 20 " + c.command);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "strata: " + c.named + ": is the input and the output\n");
    EXPECT_EQ(Read("b.bas"), source);
    EXPECT_EQ(Read("b.pdf"), source);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b.bas", "b.pdf", "out.lnk"}));
    EXPECT_TRUE(fs::is_symlink(dir_ / "out.lnk"));
  }
  // The others are done; the cleaned copy may replace its source, as the
  // complete copy it is.
  Write("a.bas", source);
  const ProcessResult others = Shell("exec \"$STRATA\" print -o - a.bas b.bas >> b.bas");
  EXPECT_EQ(others.status, 2);
  EXPECT_TRUE(Read("b.bas").starts_with(source));
  EXPECT_NE(Read("b.bas").find("A.BAS"), std::string::npos);
  // A name for standard output is written through it, not replaced.
  for (const std::string command : {"print", "clean"}) {
    SCOPED_TRACE(command);
    const ProcessResult through =
        Shell("exec \"$STRATA\" " + command + " -o out.lnk a.bas > real.txt");
    EXPECT_EQ(through.status, 0) << through.err;
    EXPECT_TRUE(fs::is_symlink(dir_ / "out.lnk"));
    EXPECT_TRUE(Read("real.txt") == Strata({command, "-o", "-", "a.bas"}).out);
  }
  Write("b.bas", source);
  const ProcessResult cleaned = Strata({"clean", "-o", "b.bas", "b.bas"});
  EXPECT_EQ(cleaned.status, 0) << cleaned.err;
  EXPECT_EQ(Read("b.bas"), Strata({"clean", "--stdout", "a.bas"}).out);
}

/// Opens the reading end of a named pipe without waiting for a writer (and
/// not inherited by the program, which must not read its own output); its
/// reads wait.
int OpenReader(const fs::path& pipe) {
  const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) ::fcntl(fd, F_SETFL, 0);  // reads wait from here on
  return fd;
}

TEST_F(BatchOutputsTest, APdfThatIsANamedPipeIsNeverWaitedOnAndAReaderThatLeavesIsAFault) {
  Write("prog.bas", LongProgram(3000));
  ASSERT_EQ(Strata({"print", "-o", "plain.pdf", "prog.bas"}).status, 0);
  ASSERT_GT(fs::file_size(dir_ / "plain.pdf"), std::size_t{1} << 17) << "more than a pipe holds";
  const fs::path pipe = dir_ / "pipe.pdf";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

  const ProcessResult unread = Strata({"print", "-o", "pipe.pdf", "prog.bas"});
  EXPECT_EQ(unread.status, 2);
  EXPECT_EQ(unread.err, "strata: pipe.pdf: No such device or address\n");

  // The reader takes a few bytes and goes away.
  const int reader = OpenReader(pipe);
  ASSERT_GE(reader, 0);
  std::thread leaving([reader] {
    char buffer[64];
    for (int wait = 0; wait < 10000 && ::read(reader, buffer, sizeof buffer) <= 0; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(reader);
  });
  const ProcessResult left = Strata({"print", "-o", "pipe.pdf", "prog.bas"});
  leaving.join();
  EXPECT_EQ(left.status, 2) << "not ended by SIGPIPE (141)";
  EXPECT_EQ(left.err, "strata: pipe.pdf: Broken pipe\n");
  EXPECT_TRUE(fs::is_fifo(pipe));

  // Raw bytes or a cleaned copy to a pipe nobody reads are not waited on
  // either.
  for (const char* command : {"print", "clean"}) {
    SCOPED_TRACE(command);
    const fs::path raw = dir_ / "pipe.out";
    fs::remove(raw);
    ASSERT_EQ(::mkfifo(raw.c_str(), 0600), 0);
    const ProcessResult result = Strata({command, "-o", "pipe.out", "prog.bas"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "strata: pipe.out: No such device or address\n");
  }
}

/// A small file system of its own that fills up (a tmpfs, which takes the
/// right to mount: skipped without it).
class FullDiskTest : public BatchOutputsTest {
 protected:
  void SetUp() override {
    disk_ = dir_ / "disk";
    fs::create_directories(disk_);
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=96k") != 0) {
      GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
  }

  fs::path disk_;
  bool mounted_ = false;
};

TEST_F(FullDiskTest, AnOutputThatDoesNotFitLeavesTheEarlierOneAndNoTemporaryFile) {
  // Fits the disk (about 40 KB) with room for the earlier outputs, but no
  // output of it does.
  const std::string program = LongProgram(1400);
  ASSERT_GT(program.size(), 40000u);
  for (const StagedOutput& output : kStagedOutputs) {
    SCOPED_TRACE(output.name);
    for (const fs::path& entry : fs::directory_iterator(disk_)) fs::remove_all(entry);
    Write("disk/prog.bas", program);
    Write("disk/" + output.output, "EARLIER");
    const std::vector<std::string> before = Names("disk");
    std::vector<std::string> args = output.args;
    args.back() = args.back() == "clean" ? "clean" : "disk/" + args.back();
    args.push_back("disk/prog.bas");
    const ProcessResult result = Strata(args);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("strata: "), std::string::npos);
    EXPECT_TRUE(Read("disk/" + output.output) == "EARLIER")
        << Read("disk/" + output.output).size() << " bytes";
    EXPECT_EQ(Names("disk"), before);
  }
}

}  // namespace
}  // namespace strata::testing
