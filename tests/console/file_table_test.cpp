#include "console/file_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/condition.h"
#include "host/posix_file_system.h"
#include "host/stream_ports.h"
#include "support/corpus.h"

namespace strata {
namespace {

/// The condition an action raises, or nothing.
std::optional<Condition> Raised(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.condition();
  }
  return std::nullopt;
}

/// A fresh temporary directory with a file table over the real file system.
class FileTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "strata-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    table.CloseAll();
    std::filesystem::remove_all(dir);
  }

  std::string PathOf(const std::string& name) const { return dir + "/" + name; }
  void Store(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
  }
  std::string Load(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  /// Every line of a file holding the bytes.
  std::vector<std::string> LinesOf(const std::string& bytes) {
    Store("LINES.BAS", bytes);
    table.OpenRead(1, PathOf("LINES.BAS"));
    std::vector<std::string> lines;
    while (!table.AtEnd(1)) lines.push_back(table.ReadLine(1));
    EXPECT_EQ(Raised([&] { table.ReadLine(1); }), Condition::kInputPastEndOfFile);
    table.CloseFile(1);
    return lines;
  }

  std::string dir;
  PosixFileSystem files;
  FileTable table{files};
};

using Lines = std::vector<std::string>;

TEST_F(FileTableTest, ReadLineSplitsTheBytesAsThePcDid) {
  struct ReadCase {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const std::vector<ReadCase> cases = {
      {"CR LF", "AB\r\nCD\r\n", {"AB", "CD"}},
      {"lone CR", "AB\rCD\r", {"AB", "CD"}},
      {"lone LF", "AB\nCD\n", {"AB", "CD"}},
      {"LF then CR LF", "AB\nCD\r\n", {"AB", "CD"}},
      {"CR CR LF gives an empty line", "AB\r\r\nCD\r\r\n", {"AB", "", "CD", ""}},
      {"empty lines", "\r\n\r\nX", {"", "", "X"}},
      {"byte 0 dropped", std::string("A\0B\0\r\n\0", 7), {"AB", ""}},
      {"Ctrl-Z first", "\x1a" "AB\r\n", {}},
      {"Ctrl-Z after the last line", "AB\r\nCD\r\n\x1a", {"AB", "CD"}},
      {"Ctrl-Z inside a line", "AB\r\nC\x1a" "D\r\nEF\r\n", {"AB", "C"}},
      {"last line without a line end", "AB\r\nCD", {"AB", "CD"}},
      {"empty file", "", {}},
      {"tabs and high bytes stay", "\t\xc9\xcd>\x7f\r\n", {"\t\xc9\xcd>\x7f"}},
      // Lines are looked through eight bytes at a time; a tab makes the
      // look go byte by byte through its eight and then on.
      {"tab and line end in one eight", "A\tB\rC\n", {"A\tB", "C"}},
      {"tab at the end of an eight", "1234567\t89ABCDEFGH\r\nX", {"1234567\t89ABCDEFGH", "X"}},
      {"tabs in every eight", "\tABCDEFG\tHIJKLMN\tO\r\n", {"\tABCDEFG\tHIJKLMN\tO"}},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.name;
  }
}

TEST_F(FileTableTest, TextAfterTheEndMarkIsToldApartFromWhatDosFilesCarryAfterIt) {
  struct MarkCase {
    const char* name;
    std::string bytes;
    Lines lines;
    bool text_after;
    bool ended_by_mark;  // the mark stands on the last line read
  };
  const std::string far(2 * FileTable::kChunkSize, '\x1a');
  const std::vector<MarkCase> cases = {
      {"no mark", "AB\r\nCD\r\n", {"AB", "CD"}, false, false},
      {"mark at the very end", "AB\r\nCD\r\n\x1a", {"AB", "CD"}, false, false},
      {"mark ending the last line", "AB\r\nCD\x1a", {"AB", "CD"}, false, true},
      {"marks, line ends, blanks and byte 0 after it",
       std::string("AB\r\n\x1a\x1a\r\n \t\0\x1a", 11), {"AB"}, false, false},
      {"a line after it", "AB\r\n\x1a" "CD\r\n", {"AB"}, true, false},
      {"the rest of the line after it", "AB\r\nC\x1a" "D\r\nEF\r\n", {"AB", "C"}, true, true},
      {"mark first", "\x1a" "AB", {}, true, false},
      {"text chunks after the mark", "AB\r\n" + far + "X", {"AB"}, true, false},
      {"chunks of marks after the mark", "AB\r\n" + far, {"AB"}, false, false},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    Store("MARK.BAS", c.bytes);
    table.OpenRead(1, PathOf("MARK.BAS"));
    Lines lines;
    while (!table.AtEnd(1)) lines.push_back(table.ReadLine(1));
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(table.LastLineEndedByMark(1), c.ended_by_mark);
    EXPECT_EQ(table.TextAfterEndMark(1), c.text_after);
    // The text after the mark is never read as a line.
    EXPECT_TRUE(table.AtEnd(1));
    EXPECT_EQ(Raised([&] { table.ReadLine(1); }), Condition::kInputPastEndOfFile);
    table.CloseFile(1);
  }
}

TEST_F(FileTableTest, AtEndFollowsTheReading) {
  Store("T.BAS", "AB\r\nCD\r\n");
  table.OpenRead(1, PathOf("T.BAS"));
  EXPECT_FALSE(table.AtEnd(1));
  EXPECT_EQ(table.ReadLine(1), "AB");
  EXPECT_FALSE(table.AtEnd(1));
  EXPECT_EQ(table.ReadLine(1), "CD");
  EXPECT_TRUE(table.AtEnd(1));
}

TEST_F(FileTableTest, RewindStartsAgainAtTheFirstLine) {
  // Longer than a chunk, so the second reading opens the file anew.
  const std::string long_line(30000, 'x');
  Store("T.BAS", "AB\r\n" + long_line + "\r\n" + long_line + "\r\n" + long_line + "\r\nCD\x1a");
  table.OpenRead(1, PathOf("T.BAS"));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    EXPECT_EQ(table.ReadLine(1), "AB");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(table.ReadLine(1), long_line);
    EXPECT_EQ(table.ReadLine(1), "CD");
    EXPECT_TRUE(table.AtEnd(1));
    table.Rewind(1);
  }
}

TEST_F(FileTableTest, BytesInHandAreReadAgainAfterARewind) {
  table.OpenInput(1, std::make_unique<TextInputFile>("AB\r\nCD\r\n"), "STDIN.BAS");
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    EXPECT_EQ(table.ReadLine(1), "AB");
    EXPECT_EQ(table.ReadLine(1), "CD");
    EXPECT_TRUE(table.AtEnd(1));
    table.Rewind(1);
  }
}

TEST_F(FileTableTest, AStagedCopyReplacesItsTargetOnlyWhenCommitted) {
  Store("T.NEW", "OLD\r\n");
  table.OpenStaged(2, PathOf("T.NEW"));
  table.WriteLine(2, "A = 1");
  table.Flush(2);
  EXPECT_EQ(Load("T.NEW"), "OLD\r\n");
  // Closed without a commit: the temporary file goes, the target stays.
  table.CloseFile(2);
  EXPECT_EQ(Load("T.NEW"), "OLD\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  // Committed: the copy replaces the target.
  table.OpenStaged(2, PathOf("T.NEW"));
  table.WriteLine(2, "NEW");
  table.CommitStaged(2);
  EXPECT_EQ(Load("T.NEW"), "NEW\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

/// Keeps what it is shown.
struct KeptTap final : WriteTap {
  explicit KeptTap(std::string& into) : bytes(into) {}
  void Take(std::string_view shown) override { bytes.append(shown); }
  std::string& bytes;
};

TEST_F(FileTableTest, ATapIsShownWhatTheFileTookAndNothingElse) {
  std::string shown;
  table.OpenStaged(2, PathOf("T.NEW"));
  table.EndLinesWithLf(2);
  table.Tap(2, std::make_unique<KeptTap>(shown));
  table.WriteLine(2, "A = 1");
  EXPECT_EQ(shown, "") << "nothing before the write";
  for (int i = 0; i < 10000; ++i) table.WriteLine(2, "PRINT " + std::to_string(i));
  table.Flush(2);
  // Bytes changed on their way are shown as the file has them.
  table.ChangeWrittenBytes([](std::string_view bytes) { return std::string(bytes) + "*\n"; });
  table.WriteLine(2, "B");
  table.Flush(2);
  table.ChangeWrittenBytes(nullptr);
  EXPECT_NE(table.Untap(2), nullptr);
  EXPECT_EQ(table.Untap(2), nullptr);
  table.WriteLine(2, "C");
  table.CommitStaged(2);
  EXPECT_TRUE(Load("T.NEW") == shown + "C\n");
  EXPECT_TRUE(shown.starts_with("A = 1\nPRINT 0\n"));
  EXPECT_TRUE(shown.ends_with("PRINT 9999\nB\n*\n"));
  // A number not open for writing takes no tap.
  table.OpenRead(1, PathOf("T.NEW"));
  EXPECT_EQ(Raised([&] { table.Tap(1, std::make_unique<KeptTap>(shown)); }),
            Condition::kBadFileMode);
}

TEST_F(FileTableTest, ASourceOpenedAgainIsReadFromItsFirstByteApart) {
  Store("S.BAS", "AB\r\nCD\r\n");
  table.OpenRead(1, PathOf("S.BAS"));
  EXPECT_EQ(table.ReadLine(1), "AB");
  std::unique_ptr<InputFile> again = table.OpenAgain(1);
  std::string bytes(16, '\0');
  bytes.resize(again->Read(bytes.data(), bytes.size()));
  EXPECT_EQ(bytes, "AB\r\nCD\r\n");
  EXPECT_EQ(table.ReadLine(1), "CD");
  // An input made elsewhere is opened again only where it can be.
  table.OpenInput(3, std::make_unique<TextInputFile>("X\r\n"), "-");
  EXPECT_EQ(Raised([&] { table.OpenAgain(3); }), Condition::kBadFileMode);
}

TEST_F(FileTableTest, LinesUpToTheTextLimitAreRead) {
  const std::string longest(32767, 'L');
  EXPECT_EQ(LinesOf(longest + "\r\n" + std::string("\0", 1) + longest + "\r\nX"), (Lines{longest, longest, "X"}));

  Store("LONG.BAS", longest + "LL\r\nNEXT\r\n");
  table.OpenRead(1, PathOf("LONG.BAS"));
  EXPECT_EQ(Raised([&] { table.ReadLine(1); }), Condition::kIllegalFunctionCall);
  EXPECT_EQ(table.ReadLine(1), "NEXT");  // the long line was passed over
  table.CloseFile(1);

  // One byte over the limit, with the rest of the line in the same chunk.
  Store("LONG.BAS", longest + "L\r\n" + longest + "\r\n");
  table.OpenRead(1, PathOf("LONG.BAS"));
  EXPECT_EQ(Raised([&] { table.ReadLine(1); }), Condition::kIllegalFunctionCall);
  EXPECT_EQ(table.ReadLine(1), longest);
}

TEST_F(FileTableTest, LinesAreTheSameWhereverTheFileIsCutIntoChunks) {
  // The file is read a chunk at a time: a line end, a dropped byte or the
  // Ctrl-Z at the edge of a chunk reads as anywhere else. Lines of ten
  // bytes lead up to the edge; then a line "a" ends one byte before it,
  // a line "b" right at it.
  const std::size_t chunk = FileTable::kChunkSize;
  const std::size_t fillers = (chunk - 6) / 10;
  std::string lead_up;
  for (std::size_t i = 0; i < fillers; ++i) lead_up += "DDDDDDDD\r\n";
  const std::string a(chunk - 1 - lead_up.size(), 'A');
  const std::string b = a + "B";
  struct EdgeCase {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const std::vector<EdgeCase> cases = {
      {"CR before the edge, LF after it", a + "\r\nX\r\n", {a, "X"}},
      {"CR before the edge, no LF after it", a + "\rX", {a, "X"}},
      {"CR LF after the edge", b + "\r\nX", {b, "X"}},
      {"LF after the edge", b + "\nX", {b, "X"}},
      {"byte 0 at the edge", a + std::string("\0", 1) + "C\r\n", {a + "C"}},
      {"Ctrl-Z after the edge", b + "\x1aJUNK\r\n", {b}},
      {"the file ends with a CR at the edge", a + "\r", {a}},
      {"a line over the edge", a + "CDE\r\n", {a + "CDE"}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Lines expected(fillers, "DDDDDDDD");
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    const Lines lines = LinesOf(lead_up + c.bytes);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
  }
}

TEST_F(FileTableTest, NextLineHandsTheLinesReadLineReads) {
  // Lines with bytes enough behind them are handed where they stand in the
  // chunk; a tab, a byte 0, a Ctrl-Z or a line end anywhere among sixteen
  // bytes reads as ReadLine reads it.
  const std::string tail = "TAIL LINE ONE TAIL LINE ONE\r\nTAIL LINE TWO TAIL LINE TWO\r\n";
  const Lines tail_lines = {"TAIL LINE ONE TAIL LINE ONE", "TAIL LINE TWO TAIL LINE TWO"};
  struct MiddleCase {
    const char* name;
    std::string bytes;
    Lines lines;
    bool tail_read;
  };
  const std::vector<MiddleCase> cases = {
      {"tabs before the line end", "\tA\tB\tC\tD\tE\tF\tG\tH\tI\r\n", {"\tA\tB\tC\tD\tE\tF\tG\tH\tI"}, true},
      {"tab and CR in one sixteen", "A\tB\rC\n", {"A\tB", "C"}, true},
      {"CR last of sixteen, LF next", "123456789012345\r\n", {"123456789012345"}, true},
      {"sixteen bytes, then CR LF", "1234567890123456\r\n", {"1234567890123456"}, true},
      {"lone CR, lone LF, CR CR LF", "AB\rCD\nEF\r\r\n", {"AB", "CD", "EF", ""}, true},
      {"byte 0 dropped", std::string("A\0B\r\n", 5), {"AB"}, true},
      {"Ctrl-Z inside a line", "AB\r\nC\x1a" "D\r\n", {"AB", "C"}, false},
  };
  for (const MiddleCase& c : cases) {
    SCOPED_TRACE(c.name);
    table.OpenInput(1, std::make_unique<TextInputFile>(c.bytes + tail), "MIDDLE.BAS");
    Lines expected = c.lines;
    if (c.tail_read) expected.insert(expected.end(), tail_lines.begin(), tail_lines.end());
    Lines lines;
    std::string buffer;
    while (!table.AtEnd(1)) lines.emplace_back(table.NextLine(1, buffer));
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(Raised([&] { table.NextLine(1, buffer); }), Condition::kInputPastEndOfFile);
    table.CloseFile(1);
  }
}

TEST_F(FileTableTest, ALineTooLongForATextIsPassedOverAcrossChunks) {
  Store("HUGE.BAS", std::string(3 * FileTable::kChunkSize + 7, 'H') + "\r\nNEXT\r\n");
  table.OpenRead(1, PathOf("HUGE.BAS"));
  EXPECT_EQ(Raised([&] { table.ReadLine(1); }), Condition::kIllegalFunctionCall);
  EXPECT_EQ(table.ReadLine(1), "NEXT");
  EXPECT_TRUE(table.AtEnd(1));
}

TEST_F(FileTableTest, ReadsTheCorpusLineEnds) {
  // Its lines end in CR CR CR CR LF: every CR ends a line, the last one
  // takes the LF, so each line is followed by three empty ones. The file
  // ends with a Ctrl-Z after the last line end.
  STRATA_NEEDS_CORPUS();
  table.OpenRead(1, testing::CorpusPath("skymandr__qbasic/EV11.BAS"));
  Lines lines;
  while (!table.AtEnd(1)) lines.push_back(table.ReadLine(1));
  ASSERT_EQ(lines.size(), 4u * 1028u);
  EXPECT_EQ(lines[4 * 1027], "10280 END");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i % 4 != 0) {
      EXPECT_EQ(lines[i], "") << i;
    }
    EXPECT_EQ(lines[i].find_first_of(std::string("\r\n\x1a", 3)), std::string::npos) << i;
  }
}

TEST_F(FileTableTest, NumbersAndDirectionsAreChecked) {
  Store("IN.BAS", "X\r\n");
  table.OpenRead(1, PathOf("IN.BAS"));
  table.OpenWrite(2, PathOf("OUT.NEW"));
  // Numbers that were open for writing and are closed again.
  table.OpenWrite(4, PathOf("CLOSED.NEW"));
  table.CloseFile(4);
  table.OpenStaged(5, PathOf("STAGED.NEW"));
  table.CommitStaged(5);
  struct NumberCase {
    const char* name;
    std::function<void()> action;
    Condition expected;
  };
  const std::vector<NumberCase> cases = {
      {"read a closed number", [&] { table.ReadLine(3); }, Condition::kBadFileNameOrNumber},
      {"at end of a closed number", [&] { table.AtEnd(3); }, Condition::kBadFileNameOrNumber},
      {"write a closed number", [&] { table.WriteLine(3, "x"); }, Condition::kBadFileNameOrNumber},
      {"read number 0", [&] { table.ReadLine(0); }, Condition::kBadFileNameOrNumber},
      {"open number 256", [&] { table.OpenRead(256, PathOf("IN.BAS")); }, Condition::kBadFileNameOrNumber},
      {"open an open number", [&] { table.OpenRead(1, PathOf("IN.BAS")); }, Condition::kBadFileNameOrNumber},
      {"read a file open for writing", [&] { table.ReadLine(2); }, Condition::kBadFileMode},
      {"at end of a file open for writing", [&] { table.AtEnd(2); }, Condition::kBadFileMode},
      {"write a file open for reading", [&] { table.WriteLine(1, "x"); }, Condition::kBadFileMode},
      {"indent into a closed number", [&] { table.WriteIndentedLine(3, 4, "x"); }, Condition::kBadFileNameOrNumber},
      {"indent into a number closed after writing", [&] { table.WriteIndentedLine(4, 4, "x"); }, Condition::kBadFileNameOrNumber},
      {"indent into a committed copy", [&] { table.WriteIndentedLine(5, 0, "x"); }, Condition::kBadFileNameOrNumber},
      {"indent into number 0", [&] { table.WriteIndentedLine(0, 4, "x"); }, Condition::kBadFileNameOrNumber},
      {"indent into number 256", [&] { table.WriteIndentedLine(256, 4, "x"); }, Condition::kBadFileNameOrNumber},
      {"indent into a file open for reading", [&] { table.WriteIndentedLine(1, 4, "x"); }, Condition::kBadFileMode},
      {"open a missing file", [&] { table.OpenRead(3, PathOf("NONE.BAS")); }, Condition::kFileNotFound},
      {"open in a missing directory", [&] { table.OpenRead(3, PathOf("NODIR/X.BAS")); }, Condition::kPathNotFound},
      {"open a directory", [&] { table.OpenRead(3, dir); }, Condition::kPathFileAccessError},
      {"create in a missing directory", [&] { table.OpenWrite(3, PathOf("NODIR/X.NEW")); }, Condition::kPathNotFound},
      {"create over a directory", [&] { table.OpenWrite(3, dir); }, Condition::kPathFileAccessError},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(Raised(c.action), c.expected) << c.name;
  }
  // Failed opens leave the number closed; closing a closed number does nothing.
  EXPECT_EQ(table.HostPath(3), "");
  table.CloseFile(3);
  table.CloseFile(0);
  EXPECT_EQ(table.ReadLine(1), "X");
}

TEST_F(FileTableTest, PipesAndDevicesAreRefusedAtOnce) {
  // A named pipe with no writer would wait forever to be opened, a device
  // such as /dev/zero would never end: neither is a source file.
  ASSERT_EQ(::mkfifo(PathOf("PIPE.BAS").c_str(), 0600), 0);
  EXPECT_EQ(Raised([&] { table.OpenRead(1, PathOf("PIPE.BAS")); }), Condition::kPathFileAccessError);
  EXPECT_EQ(Raised([&] { table.OpenRead(1, "/dev/zero"); }), Condition::kPathFileAccessError);
  EXPECT_EQ(table.HostPath(1), "");
}

TEST_F(FileTableTest, UnreadableFileIsPermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Store("LOCKED.BAS", "X\r\n");
  ::chmod(PathOf("LOCKED.BAS").c_str(), 0);
  EXPECT_EQ(Raised([&] { table.OpenRead(1, PathOf("LOCKED.BAS")); }), Condition::kPermissionDenied);
}

TEST(FileConditionOf, MapsHostErrorsOntoTheFileConditions) {
  struct ErrnoCase {
    int error_number;
    Condition condition;
  };
  for (ErrnoCase c : {ErrnoCase{ENOENT, Condition::kFileNotFound}, ErrnoCase{ENOTDIR, Condition::kPathNotFound},
                      ErrnoCase{EISDIR, Condition::kPathFileAccessError},
                      ErrnoCase{EACCES, Condition::kPermissionDenied}, ErrnoCase{EROFS, Condition::kPermissionDenied},
                      ErrnoCase{EMFILE, Condition::kTooManyFiles}, ErrnoCase{ENFILE, Condition::kTooManyFiles},
                      ErrnoCase{ENOSPC, Condition::kDiskFull}, ErrnoCase{EDQUOT, Condition::kDiskFull},
                      ErrnoCase{ENAMETOOLONG, Condition::kBadFileName},
                      ErrnoCase{ENOMEDIUM, Condition::kDiskNotReady}, ErrnoCase{EIO, Condition::kDeviceIoError}}) {
    EXPECT_EQ(FileConditionOf(c.error_number), c.condition) << c.error_number;
  }
}

TEST_F(FileTableTest, WriteLineAddsCrLfAndNeverBreaksALine) {
  table.OpenWrite(2, PathOf("OUT.NEW"));
  EXPECT_EQ(table.HostPath(2), PathOf("OUT.NEW"));
  const std::string wide(1000, 'w');
  table.WriteLine(2, "IF X THEN");
  table.WriteLine(2, "");
  table.WriteLine(2, wide);
  table.WriteLine(2, std::string("\0\x1a\xc9", 3));
  table.CloseFile(2);
  EXPECT_EQ(table.HostPath(2), "");
  EXPECT_EQ(Load("OUT.NEW"), "IF X THEN\r\n\r\n" + wide + "\r\n" + std::string("\0\x1a\xc9\r\n", 5));

  // Opening again empties it.
  table.OpenWrite(2, PathOf("OUT.NEW"));
  table.CloseAll();
  EXPECT_EQ(Load("OUT.NEW"), "");
}

TEST_F(FileTableTest, IndentedLinesGoOutWholeBehindTheirBlanks) {
  // Lines of every width of indentation, mixed with plain ones, past the
  // first buffer's end and through a line longer than any buffer so far.
  table.OpenWrite(2, PathOf("OUT.NEW"));
  std::string expected;
  int line = 0;
  while (expected.size() < 3 * FileTable::kBufferSize) {
    const std::size_t blanks = static_cast<std::size_t>(line % 41);
    std::string text = "PRINT " + std::to_string(line);
    if (line == 3000) text = std::string(FileTable::kBufferSize + 5, 'w');
    if (line % 7 == 0) text.clear();
    if (line % 5 == 0) {
      table.WriteLine(2, std::string(blanks, ' '), text);
    } else {
      table.WriteIndentedLine(2, blanks, text);
    }
    expected += std::string(blanks, ' ') + text + "\r\n";
    ++line;
  }
  table.CloseFile(2);
  const std::string written = Load("OUT.NEW");
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected)
      << "the copy differs from byte "
      << std::mismatch(written.begin(), written.end(), expected.begin(), expected.end()).first -
             written.begin();
}

TEST_F(FileTableTest, MadeLinesGoInWholeWhileTheBufferStaysShortOfFull) {
  // Made lines are taken only when they leave the buffer short of full, so
  // that no write falls between them; the caller then writes them one by
  // one, and the copy comes out the same either way.
  EXPECT_FALSE(table.WriteMadeLines(2, "X\r\n"));
  EXPECT_FALSE(table.WriteMadeLines(256, "X\r\n"));
  table.OpenWrite(2, PathOf("OUT.NEW"));
  table.WriteLine(2, "START");
  std::string expected = "START\r\n";
  std::size_t gathered = expected.size();
  const std::string lines[3] = {"   '+---+", "   '| A |", "   '+---+"};
  std::string made;
  for (const std::string& line : lines) made += line + "\r\n";
  int taken = 0;
  int refused = 0;
  while (expected.size() < 3 * FileTable::kBufferSize) {
    const bool fits = gathered + made.size() < FileTable::kBufferSize;
    const bool took = table.WriteMadeLines(2, made);
    ASSERT_EQ(took, fits) << "at " << expected.size();
    if (took) {
      ++taken;
      gathered += made.size();
    } else {
      ++refused;
      for (const std::string& line : lines) {
        table.WriteLine(2, line);
        gathered += line.size() + 2;
        if (gathered >= FileTable::kBufferSize) gathered = 0;
      }
    }
    expected += made;
  }
  EXPECT_GT(taken, 100);
  EXPECT_GE(refused, 2);
  table.CloseFile(2);
  EXPECT_TRUE(Load("OUT.NEW") == expected);
  EXPECT_FALSE(table.WriteMadeLines(2, made));
}

}  // namespace
}  // namespace strata
