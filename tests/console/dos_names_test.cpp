#include "console/dos_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/condition.h"
#include "console/file_table.h"
#include "console/text_rules.h"
#include "host/posix_file_system.h"
#include "host/staged_files.h"
#include "support/memory_file_system.h"

namespace strata {
namespace {

namespace fs = std::filesystem;

/// The test directory of a fixture in the program's own form: upper case,
/// backslashes.
std::string DosFormOf(const std::string& dir) {
  std::string dos = Upper(dir);
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

/// qb/test.bas, qb/Lower/deep.bas and plain.bas in the working directory of
/// a file system in memory.
class DosNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = files.working_directory();
    Store("qb/test.bas", "PRINT\r\n");
    Store("qb/Lower/deep.bas", "DEEP\r\n");
    Store("plain.bas", "PLAIN\r\n");
  }

  void Store(const std::string& name, const std::string& bytes) { files.Store(name, bytes); }
  std::string Load(const std::string& name) const { return files.Load(name).value_or(""); }
  /// The names in a directory of the test, sorted.
  std::vector<std::string> Names(const std::string& sub) const { return files.Names(sub); }
  std::string DosDir() const { return DosFormOf(dir); }

  testing::MemoryFileSystem files;
  std::string dir;
};

/// The same files in a temporary directory of the host, for what only the
/// host's file system shows: names found in real directory listings, and
/// staged copies (a signal handler removes them with the system call
/// itself). Every name is absolute: the test program's working directory
/// stays where it is.
class DosNamesOnDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "strata-names-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = fs::canonical(pattern).string();
    fs::create_directories(dir + "/qb/Lower");
    Store("qb/test.bas", "PRINT\r\n");
    Store("qb/Lower/deep.bas", "DEEP\r\n");
    Store("plain.bas", "PLAIN\r\n");
  }
  void TearDown() override { fs::remove_all(dir); }

  void Store(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  std::string Load(const std::string& name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  /// The names in a directory of the test, sorted.
  std::vector<std::string> Names(const std::string& sub) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir + "/" + sub))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string DosDir() const { return DosFormOf(dir); }

  std::string dir;
  PosixFileSystem files;
};

TEST_F(DosNamesTest, TheSpellingAsTypedWinsAmongNamesThatDifferInCaseOnly) {
  Store("case/TEST.BAS", "UPPER");
  Store("case/test.bas", "LOWER");
  Store("case/Test.Bas", "MIXED");
  struct NameCase {
    std::string typed;
    std::string found;
  };
  const std::vector<NameCase> cases = {
      {"case/test.bas", "case/test.bas"},  {"case/TEST.BAS", "case/TEST.BAS"},
      {"case/Test.Bas", "case/Test.Bas"},  {"case/tEST.bas", "case/test.bas"},
      {"case/TEST.bas", "case/TEST.BAS"},  {"CASE/Test.BAS", "case/Test.Bas"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(FindHostPath(files, c.typed), c.found) << c.typed;
  }
}

TEST_F(DosNamesTest, LettersBeyondAsciiAreFoundAsTheHostSpellsThem) {
  // The keyboard gives é as code page 437 byte 0x82; the host's name is UTF-8.
  Store("caf\u00e9.bas", "UTF8");
  EXPECT_EQ(FindHostPath(files, "caf\x82.bas"), "caf\u00e9.bas");
  EXPECT_EQ(FindHostPath(files, "CAF\x82.BAS"), "caf\u00e9.bas");
  // A name stored in code page 437 bytes is still found as typed.
  Store("na\x84ve.bas", "CP437");
  EXPECT_EQ(FindHostPath(files, "na\x84ve.bas"), "na\x84ve.bas");
}

TEST_F(DosNamesTest, FindsEachComponentWithoutRegardToCase) {
  struct NameCase {
    std::string dos_name;
    std::string host_path;
  };
  const std::vector<NameCase> cases = {
      {"QB\\TEST.BAS", "qb/test.bas"},
      {"A:QB\\TEST.BAS", "qb/test.bas"},
      {"c:qb/Test.Bas", "qb/test.bas"},
      {"QB\\LOWER\\DEEP.BAS", "qb/Lower/deep.bas"},
      {"QB\\\\LOWER//DEEP.BAS", "qb/Lower/deep.bas"},
      {"PLAIN.BAS", "plain.bas"},
      {"QB\\NEW.BAS", "qb/NEW.BAS"},  // unmatched names stay as given
      {"NODIR\\TEST.BAS", "NODIR/TEST.BAS"},
      {"QB\\TEST.BAS\\X", "qb/test.bas/X"},
      {"A:", ""},
      {DosDir() + "\\QB\\TEST.BAS", dir + "/qb/test.bas"},
      {"C:" + DosDir() + "\\QB\\LOWER\\DEEP.BAS", dir + "/qb/Lower/deep.bas"},
      {"\\", "/"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(FindHostPath(files, c.dos_name), c.host_path) << c.dos_name;
  }
}

TEST_F(DosNamesOnDiskTest, FindsEachComponentInTheHostsDirectoryListings) {
  struct NameCase {
    std::string dos_name;
    std::string host_path;
  };
  const std::vector<NameCase> cases = {
      {DosDir() + "\\QB\\TEST.BAS", dir + "/qb/test.bas"},
      {"A:" + DosDir() + "\\qb\\Test.Bas", dir + "/qb/test.bas"},
      {"C:" + DosDir() + "\\QB\\LOWER\\DEEP.BAS", dir + "/qb/Lower/deep.bas"},
      {DosDir() + "\\\\QB//LOWER\\DEEP.BAS", dir + "/qb/Lower/deep.bas"},
      {DosDir() + "\\PLAIN.BAS", dir + "/plain.bas"},
      {DosDir() + "\\QB\\NEW.BAS", dir + "/qb/NEW.BAS"},  // unmatched names stay as given
      {DosDir() + "\\NODIR\\TEST.BAS", dir + "/NODIR/TEST.BAS"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(FindHostPath(files, c.dos_name), c.host_path) << c.dos_name;
  }
  Store("qb/TEST.BAS", "UPPER\r\n");
  Store("qb/Test.bas", "MIXED\r\n");
  EXPECT_EQ(FindHostPath(files, DosDir() + "\\QB\\TeSt.BaS"), dir + "/qb/TEST.BAS");
  FileTable table(files);
  table.OpenRead(1, "A:" + DosDir() + "\\QB\\LOWER\\DEEP.BAS");
  EXPECT_EQ(table.ReadLine(1), "DEEP");
  table.CloseFile(1);
}

TEST_F(DosNamesTest, AnExactMatchWinsOverACaseVariant) {
  Store("qb/TEST.BAS", "UPPER\r\n");
  Store("qb/Test.bas", "MIXED\r\n");
  EXPECT_EQ(FindHostPath(files, "QB\\TEST.BAS"), "qb/TEST.BAS");
  EXPECT_EQ(FindHostPath(files, "QB\\test.bas"), "qb/test.bas");
  // With no exact match the choice among variants does not depend on the
  // order of the directory listing.
  EXPECT_EQ(FindHostPath(files, "QB\\TeSt.BaS"), "qb/TEST.BAS");
}

TEST_F(DosNamesTest, OpenReadAndOpenWriteUseTheHostNames) {
  FileTable table(files);
  table.OpenRead(1, "A:QB\\LOWER\\DEEP.BAS");
  EXPECT_EQ(table.ReadLine(1), "DEEP");
  EXPECT_EQ(table.HostPath(1), "qb/Lower/deep.bas");
  table.CloseFile(1);

  // An existing case-variant is replaced; a new name is created as given.
  table.OpenWrite(2, "QB\\TEST.BAS");
  table.WriteLine(2, "REPLACED");
  table.CloseFile(2);
  table.OpenWrite(2, "QB\\TEST.NEW");
  table.CloseFile(2);
  EXPECT_EQ(Names("qb"), (std::vector<std::string>{"Lower", "TEST.NEW", "test.bas"}));
  EXPECT_EQ(Load("qb/test.bas"), "REPLACED\r\n");

  EXPECT_THROW(table.OpenWrite(2, "NODIR\\X.NEW"), Failure);
  EXPECT_THROW(table.OpenRead(2, "A:"), Failure);
}

TEST_F(DosNamesOnDiskTest, ACommittedStagedCopyReplacesTheOneCopyTheLookupFindsAndNoOther) {
  Store("qb/TEST.NEW", "OLD UPPER\r\n");
  Store("qb/test.new", "OLD LOWER\r\n");
  FileTable table(files);
  // Test.New is spelled most like test.new: that copy is replaced, the
  // other is another file and stays.
  EXPECT_EQ(table.OpenStaged(2, dir + "/qb/Test.New"), dir + "/qb/test.new");
  table.WriteLine(2, "FRESH");
  // Until the commit the old copies are untouched.
  EXPECT_EQ(Load("qb/test.new"), "OLD LOWER\r\n");
  table.CommitStaged(2);
  EXPECT_EQ(table.HostPath(2), "");
  EXPECT_EQ(Names("qb"), (std::vector<std::string>{"Lower", "TEST.NEW", "test.bas", "test.new"}));
  EXPECT_EQ(Load("qb/test.new"), "FRESH\r\n");
  EXPECT_EQ(Load("qb/TEST.NEW"), "OLD UPPER\r\n");
  // Without an earlier copy the name is made as given.
  EXPECT_EQ(table.OpenStaged(2, dir + "/qb/New.New"), dir + "/qb/New.New");
  table.CommitStaged(2);
  EXPECT_EQ(Load("qb/New.New"), "");
}

TEST_F(DosNamesOnDiskTest, AStagedCopyCannotBeHijackedThroughAPlantedLink) {
  // Another user plants links where a temporary file might be made: at the
  // name a predictable scheme would use, and the staged copy's own name.
  Store("victim", "PRECIOUS\r\n");
  const std::string pid = std::to_string(::getpid());
  fs::create_symlink(dir + "/victim", dir + "/qb/TEST.NEW.strata-tmp-" + pid);
  FileTable table(files);
  table.OpenStaged(2, dir + "/qb/TEST.NEW");
  table.WriteLine(2, "COPY");
  // The temporary file is a new private file of a name nobody could guess.
  std::vector<std::string> staged;
  for (const std::string& name : Names("qb")) {
    if (name.starts_with(".strata-")) staged.push_back(name);
  }
  ASSERT_EQ(staged.size(), 1u);
  const fs::path temporary = dir + "/qb/" + staged[0];
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temporary)));
  EXPECT_EQ(fs::status(temporary).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  table.CommitStaged(2);
  EXPECT_EQ(Load("victim"), "PRECIOUS\r\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/qb/TEST.NEW")));
  EXPECT_EQ(Load("qb/TEST.NEW"), "COPY\r\n");
}

TEST_F(DosNamesOnDiskTest, TheNewCopyKeepsThePermissionsOfTheOneItReplaces) {
  Store("qb/PRIVATE.NEW", "OLD\r\n");
  fs::permissions(dir + "/qb/PRIVATE.NEW", fs::perms::owner_read | fs::perms::owner_write);
  Store("qb/SHARED.NEW", "OLD\r\n");
  fs::permissions(dir + "/qb/SHARED.NEW", fs::perms::owner_read | fs::perms::owner_write |
                                              fs::perms::group_read | fs::perms::others_read);
  FileTable table(files);
  for (const char* name : {"PRIVATE.NEW", "SHARED.NEW", "FRESH.NEW"}) {
    table.OpenStaged(2, dir + "/qb/" + name);
    table.WriteLine(2, "NEW");
    table.CommitStaged(2);
    EXPECT_EQ(Load(std::string("qb/") + name), "NEW\r\n") << name;
  }
  const auto mode = [&](const char* name) {
    return fs::status(dir + "/qb/" + name).permissions() & fs::perms::all;
  };
  EXPECT_EQ(mode("PRIVATE.NEW"), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(mode("SHARED.NEW"), fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read | fs::perms::others_read);
  // A first copy gets what any new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(static_cast<mode_t>(mode("FRESH.NEW")), 0666 & ~mask);
}

TEST_F(DosNamesOnDiskTest, ACopyWithTheLongestNameAFileMayHaveIsSaved) {
  const std::string name = std::string(251, 'L') + ".NEW";  // 255 bytes
  FileTable table(files);
  EXPECT_EQ(table.OpenStaged(2, dir + "/qb/" + name), dir + "/qb/" + name);
  table.WriteLine(2, "LONG");
  table.CommitStaged(2);
  EXPECT_EQ(Load("qb/" + name), "LONG\r\n");
}

TEST_F(DosNamesOnDiskTest, AStagedCopyClosedWithoutCommitLeavesTheTarget) {
  Store("qb/TEST.NEW", "OLD\r\n");
  for (bool close_all : {false, true}) {
    FileTable table(files);
    table.OpenStaged(2, dir + "/qb/TEST.NEW");
    table.WriteLine(2, "HALF");
    if (close_all) {
      table.CloseAll();
    } else {
      table.CloseFile(2);
    }
    EXPECT_EQ(Load("qb/TEST.NEW"), "OLD\r\n") << close_all;
    EXPECT_EQ(Names("qb"), (std::vector<std::string>{"Lower", "TEST.NEW", "test.bas"}))
        << close_all;
    EXPECT_THROW(table.CommitStaged(2), Failure) << "the number is closed";
  }
}

TEST_F(DosNamesOnDiskTest, ACommitThatFailsLeavesNoCopyBehindOnceClosed) {
  // The target is a directory: the move over it fails.
  std::filesystem::create_directories(dir + "/qb/BUSY.NEW");
  FileTable table(files);
  table.OpenStaged(2, dir + "/qb/BUSY.NEW");
  table.WriteLine(2, "LINE");
  EXPECT_THROW(table.CommitStaged(2), Failure);
  table.CloseAll();  // what the fatal report does
  EXPECT_EQ(Names("qb"), (std::vector<std::string>{"BUSY.NEW", "Lower", "test.bas"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/qb/BUSY.NEW"));
}

TEST_F(DosNamesOnDiskTest, AnAbruptEndRemovesOnlyTheCopiesStillBeingStaged) {
  Store("qb/TEST.NEW", "OLD\r\n");
  FileTable table(files);
  table.OpenStaged(2, dir + "/qb/DONE.NEW");
  table.CommitStaged(2);
  table.OpenStaged(2, dir + "/qb/TEST.NEW");
  table.WriteLine(2, "HALF");
  // What a signal handler does when the program is ended while a copy is
  // being written.
  RemoveStagedFiles();
  EXPECT_EQ(Names("qb"), (std::vector<std::string>{"DONE.NEW", "Lower", "TEST.NEW", "test.bas"}));
  EXPECT_EQ(Load("qb/TEST.NEW"), "OLD\r\n");
}

TEST_F(DosNamesTest, AFullDiskIsRaisedAndRemembered) {
  files.room = 12;
  FileTable table(files);
  table.OpenWrite(2, "QB\\FULL.NEW");
  table.WriteLine(2, "0123456789");  // 12 bytes with CR LF: fits exactly
  table.Flush(2);
  EXPECT_FALSE(table.WriteFailure(2).has_value());
  // Lines wait in the buffer: the full disk shows when they are written.
  table.WriteLine(2, "MORE");
  try {
    table.Flush(2);
    ADD_FAILURE() << "nothing raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.condition(), Condition::kDiskFull);
  }
  // Later failures do not replace the first one.
  files.fail_with = Condition::kDeviceIoError;
  table.WriteLine(2, "AGAIN");
  EXPECT_THROW(table.Flush(2), Failure);
  EXPECT_EQ(table.WriteFailure(2), Condition::kDiskFull);
  table.CloseFile(2);
  EXPECT_FALSE(table.WriteFailure(2).has_value());
  EXPECT_EQ(Load("qb/FULL.NEW"), "0123456789\r\n");

  // A staged copy on a full disk: the caller sees the failure, decides not
  // to commit, and the old target stays.
  Store("qb/KEEP.NEW", "KEEP\r\n");
  files.room = 3;
  files.fail_with = Condition::kDiskFull;
  table.OpenStaged(2, dir + "/qb/KEEP.NEW");
  table.WriteLine(2, "LOST LINE");
  EXPECT_THROW(table.Flush(2), Failure);
  EXPECT_EQ(table.WriteFailure(2), Condition::kDiskFull);
  table.CloseFile(2);
  EXPECT_EQ(Load("qb/KEEP.NEW"), "KEEP\r\n");
  EXPECT_EQ(Names("qb"), (std::vector<std::string>{"FULL.NEW", "KEEP.NEW", "Lower", "test.bas"}));

  // A buffer that fills up is written by the line that fills it, and a
  // failure then is raised there.
  files.room = 0;
  table.OpenStaged(2, dir + "/qb/KEEP.NEW");
  const std::string line(1000, 'x');
  std::size_t lines = 0;
  try {
    for (; lines < 100; ++lines) table.WriteLine(2, line);
    ADD_FAILURE() << "nothing raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.condition(), Condition::kDiskFull);
  }
  EXPECT_EQ(lines + 1, (FileTable::kBufferSize + 1001) / 1002);
  table.CloseFile(2);
}

}  // namespace
}  // namespace strata
