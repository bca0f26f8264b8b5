#include "console/dos_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/file_table.h"
#include "console/posix_file_system.h"
#include "console/staged_files.h"
#include "console/text_rules.h"
#include "support/memory_devices.h"
#include "console/condition.h"

namespace strata {
namespace {

namespace fs = std::filesystem;

/// A temporary directory, made the working directory for the test, with
/// qb/test.bas and qb/Lower/deep.bas in it.
class DosNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "strata-names-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = fs::canonical(pattern).string();
    old_cwd = fs::current_path();
    fs::current_path(dir);
    fs::create_directories(dir + "/qb/Lower");
    Store("qb/test.bas", "PRINT\r\n");
    Store("qb/Lower/deep.bas", "DEEP\r\n");
    Store("plain.bas", "PLAIN\r\n");
  }
  void TearDown() override {
    fs::current_path(old_cwd);
    fs::remove_all(dir);
  }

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
    for (const auto& entry : fs::directory_iterator(dir + "/" + sub)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  /// The test directory in the program's own form: upper case, backslashes.
  std::string DosDir() const {
    std::string dos = Upper(dir);
    std::replace(dos.begin(), dos.end(), '/', '\\');
    return dos;
  }

  std::string dir;
  fs::path old_cwd;
  PosixFileSystem files;
};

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
      {"QB\\NEW.BAS", "qb/NEW.BAS"},            // unmatched names stay as given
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

TEST_F(DosNamesTest, ACommittedStagedCopyReplacesEveryCaseVariant) {
  Store("qb/TEST.NEW", "OLD UPPER\r\n");
  Store("qb/test.new", "OLD LOWER\r\n");
  FileTable table(files);
  const std::string target = dir + "/qb/Test.New";
  EXPECT_EQ(table.OpenStaged(2, target), target);
  table.WriteLine(2, "FRESH");
  // Until the commit the old copies are untouched.
  EXPECT_EQ(Load("qb/TEST.NEW"), "OLD UPPER\r\n");
  table.CommitStaged(2);
  EXPECT_EQ(table.HostPath(2), "");
  EXPECT_EQ(Names("qb"), (std::vector<std::string>{"Lower", "Test.New", "test.bas"}));
  EXPECT_EQ(Load("qb/Test.New"), "FRESH\r\n");
}

TEST_F(DosNamesTest, AStagedCopyClosedWithoutCommitLeavesTheTarget) {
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
    EXPECT_EQ(Names("qb"), (std::vector<std::string>{"Lower", "TEST.NEW", "test.bas"})) << close_all;
    EXPECT_THROW(table.CommitStaged(2), Failure) << "the number is closed";
  }
}

TEST_F(DosNamesTest, ACommitThatFailsLeavesNoCopyBehindOnceClosed) {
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

TEST_F(DosNamesTest, AnAbruptEndRemovesOnlyTheCopiesStillBeingStaged) {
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
  testing::FillingFileSystem filling;
  filling.room = 12;
  FileTable table(filling);
  table.OpenWrite(2, "QB\\FULL.NEW");
  table.WriteLine(2, "0123456789");  // 12 bytes with CR LF: fits exactly
  EXPECT_FALSE(table.WriteFailure(2).has_value());
  try {
    table.WriteLine(2, "MORE");
    ADD_FAILURE() << "nothing raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.condition(), Condition::kDiskFull);
  }
  // Later failures do not replace the first one.
  filling.fail_with = Condition::kDeviceIoError;
  EXPECT_THROW(table.WriteLine(2, "AGAIN"), Failure);
  EXPECT_EQ(table.WriteFailure(2), Condition::kDiskFull);
  table.CloseFile(2);
  EXPECT_FALSE(table.WriteFailure(2).has_value());
  EXPECT_EQ(Load("qb/FULL.NEW"), "0123456789\r\n");

  // A staged copy on a full disk: the caller sees the failure, decides not
  // to commit, and the old target stays.
  Store("qb/KEEP.NEW", "KEEP\r\n");
  filling.room = 3;
  filling.fail_with = Condition::kDiskFull;
  table.OpenStaged(2, dir + "/qb/KEEP.NEW");
  EXPECT_THROW(table.WriteLine(2, "LOST LINE"), Failure);
  EXPECT_EQ(table.WriteFailure(2), Condition::kDiskFull);
  table.CloseFile(2);
  EXPECT_EQ(Load("qb/KEEP.NEW"), "KEEP\r\n");
  EXPECT_EQ(Names("qb"), (std::vector<std::string>{"FULL.NEW", "KEEP.NEW", "Lower", "test.bas"}));
}

}  // namespace
}  // namespace strata
