// The file system in memory that the tests run on must fail where the
// host's file system fails, with the same conditions: every operation below
// runs over both, on the same tree, and must give the same result.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/condition.h"
#include "host/posix_file_system.h"
#include "support/memory_file_system.h"

namespace strata {
namespace {

namespace fs = std::filesystem;

/// What an operation gave: its result, or the message of what it raised.
std::string Outcome(const std::function<std::string()>& action) {
  // Just Failure is caught here: another kind of exception passes through and fails the running
  // test. The "raised " prefix keeps a message apart from a result that happens to have the same
  // text.
  try {
    return action();
  } catch (const Failure& failure) {
    return std::string("raised ") + failure.what();
  }
}

// Takes its names by value because it sorts them: a host lists a folder in no set order, so two
// listings compare equal only once sorted. Each name gets its own ";", so {"sub", "f.bas"} gives
// "f.bas;sub;" and an empty listing gives "".
std::string Joined(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += name + ";";
  return out;
}

std::string KindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::kMissing:
      return "missing";
    case EntryKind::kFile:
      return "file";
    case EntryKind::kDirectory:
      return "directory";
    case EntryKind::kOther:
      return "other";
  }
  // Reached only by a value outside the enumerators. With no default label, a compiler can still
  // warn when a new kind is not handled above.
  return "?";
}

// One row of the table below. Its run is called twice, once for each file system with that
// system's root, so it must build every path from the root it is given and return nothing that
// contains that root.
struct Operation {
  const char* what;
  /// Runs over a file system; paths are made from the tree's root.
  std::function<std::string(FileSystem&, const std::string& root)> run;
  std::string expected;
};

TEST(FileSystemTest, TheMemoryFileSystemFailsWhereTheHostsDoes) {
  // mkdtemp writes the name it made over the X's in place, so the pattern must be a writable
  // string and holds the real path afterwards.
  std::string pattern = (fs::temp_directory_path() / "strata-fs-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string disk_root = pattern;
  const std::string memory_root = "/work/tree";

  // The same tree on both: f.bas, sub/g.bas.
  PosixFileSystem disk;
  testing::MemoryFileSystem memory;
  // The disk tree is made with the standard library, not with the PosixFileSystem under test. In
  // memory no folder is made by hand: storing sub/g.bas is enough for sub to exist.
  fs::create_directories(disk_root + "/sub");
  std::ofstream(disk_root + "/f.bas", std::ios::binary) << "F";
  std::ofstream(disk_root + "/sub/g.bas", std::ios::binary) << "G";
  memory.Store(memory_root + "/f.bas", "F");
  memory.Store(memory_root + "/sub/g.bas", "G");

  // These helpers return closures that outlive the call, so they capture the pointer by value.
  // That holds for string literals, as in the table; a pointer into a temporary string would
  // dangle.
  auto read = [](const char* path) {
    return [path](FileSystem& files, const std::string& root) {
      return files.ReadAll(root + "/" + path);
    };
  };
  auto create = [](const char* path) {
    return [path](FileSystem& files, const std::string& root) {
      // The text is read back after Close, so the result shows what the file ended up with. Over
      // f.bas, which held "F", the answer must be "new" with nothing of the old content left.
      auto file = files.Create(root + "/" + path);
      file->Write("new");
      file->Close();
      return files.ReadAll(root + "/" + path);
    };
  };
  // Lists both the root and sub after the move, so that a name left behind or turned up in the
  // wrong folder shows. Moving sub/h.new to h.new gives "f.bas;h.new;sub; g.bas;".
  auto rename = [](const char* from, const char* to) {
    return [from, to](FileSystem& files, const std::string& root) {
      files.Rename(root + "/" + from, root + "/" + to);
      return Joined(files.List(root)) + " " + Joined(files.List(root + "/sub"));
    };
  };
  auto remove = [](const char* path) {
    return [path](FileSystem& files, const std::string& root) {
      files.Remove(root + "/" + path);
      return Joined(files.List(root)) + " " + Joined(files.List(root + "/sub"));
    };
  };
  auto kind = [](const char* path) {
    return [path](FileSystem& files, const std::string& root) {
      return KindName(files.Kind(root + "/" + path));
    };
  };
  auto list = [](const char* path) {
    return [path](FileSystem& files, const std::string& root) {
      return Joined(files.List(root + "/" + path));
    };
  };

  // In order: each operation sees what the ones before it left.
  const std::vector<Operation> operations = {
      {"read a file", read("f.bas"), "F"},
      {"read a missing file", read("none.bas"), "raised File not found"},
      {"read in a missing directory", read("nodir/x.bas"), "raised Path not found"},
      {"read below a file", read("f.bas/x"), "raised Path not found"},
      {"read a directory", read("sub"), "raised Path/File access error"},
      {"kind of a file", kind("f.bas"), "file"},
      {"kind of a directory", kind("sub"), "directory"},
      {"kind of nothing", kind("none"), "missing"},
      {"kind of a file named as a directory", kind("f.bas/"), "missing"},
      {"list a directory", list("sub"), "g.bas;"},
      {"list a file", list("f.bas"), ""},
      {"list nothing", list("none"), ""},
      {"create a file", create("sub/h.new"), "new"},
      {"create over a file empties it", create("f.bas"), "new"},
      {"create in a missing directory", create("nodir/x.new"), "raised Path not found"},
      {"create below a file", create("f.bas/x"), "raised Path not found"},
      {"create over a directory", create("sub"), "raised Path/File access error"},
      {"rename a file", rename("sub/h.new", "h.new"), "f.bas;h.new;sub; g.bas;"},
      {"rename over a file", rename("h.new", "f.bas"), "f.bas;sub; g.bas;"},
      {"rename a missing file", rename("none", "x"), "raised File not found"},
      {"rename into a missing directory", rename("f.bas", "nodir/x"), "raised File not found"},
      {"rename over a directory", rename("f.bas", "sub"), "raised Path/File access error"},
      {"remove a missing file", remove("none"), "f.bas;sub; g.bas;"},
      {"remove below a file", remove("f.bas/x"), "raised Path not found"},
      {"remove a directory", remove("sub"), "raised Path/File access error"},
      {"remove a file", remove("sub/g.bas"), "f.bas;sub; "},
  };
  // The disk is held to the written expectation and the memory to the disk, so a failure tells
  // whether the table misjudges the host or the memory differs from it. EXPECT lets later rows
  // run, though they build on the tree the failed row left.
  for (const Operation& op : operations) {
    const std::string on_disk = Outcome([&] { return op.run(disk, disk_root); });
    const std::string in_memory = Outcome([&] { return op.run(memory, memory_root); });
    EXPECT_EQ(on_disk, op.expected) << op.what << " on the disk";
    EXPECT_EQ(in_memory, on_disk) << op.what << " in memory";
  }
  fs::remove_all(disk_root);
}

/// A folder of its own under the temporary directory, removed at the end.
class DiskFolder {
 public:
  DiskFolder() {
    std::string pattern = (fs::temp_directory_path() / "strata-fs-XXXXXX").string();
    // Throws because a fatal gtest assertion cannot be used in a constructor; gtest reports the
    // exception as a failure of the test.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path = pattern;
  }
  // remove_all takes a path that no longer exists as nothing to do, so a test may remove the
  // folder itself first.
  ~DiskFolder() { fs::remove_all(path); }
  // Reads around the file system under test. A missing file comes back as an empty string, the
  // same as an empty file.
  std::string Load(const std::string& name) const {
    std::ifstream in(path + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string path;
};

TEST(FileSystemTest, AStagedFileStillOpenReplacesItsTargetWithTheTargetsMode) {
  DiskFolder dir;
  std::ofstream(dir.path + "/kept.new", std::ios::binary) << "OLD";
  // 0640 is neither the 0600 usual for temporary files nor the 0644 that a umask of 022 gives, so
  // finding it later shows that the target's mode was carried over.
  ASSERT_EQ(::chmod((dir.path + "/kept.new").c_str(), 0640), 0);
  PosixFileSystem disk;
  // The folders are synced once, at the end, as a batch command does; the
  // moves are in place at once.
  disk.HoldFolderSyncs();
  // One target exists already and the other does not; each file's content is its own name.
  for (const char* name : {"kept.new", "fresh.new"}) {
    FileSystem::Temporary staged = disk.CreateTemporary(dir.path);
    staged.file->Write(name);
    disk.ReplaceOpen(*staged.file, staged.path, dir.path + "/" + name);
    EXPECT_EQ(dir.Load(name), name);
    EXPECT_THROW(staged.file->Write("more"), Failure) << "the staged file is closed";
  }
  EXPECT_EQ(fs::status(dir.path + "/kept.new").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
  // 022 the fresh file must have mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(static_cast<mode_t>(fs::status(dir.path + "/fresh.new").permissions() &
                                fs::perms::all),
            0666 & ~mask);
  // Neither staged file may remain under its temporary name.
  EXPECT_EQ(Joined(disk.List(dir.path)), "fresh.new;kept.new;");
  EXPECT_NO_THROW(disk.SyncHeldFolders());
  // A folder gone before its sync has nothing left to sync.
  FileSystem::Temporary staged = disk.CreateTemporary(dir.path + "/");
  disk.ReplaceOpen(*staged.file, staged.path, dir.path + "/gone.new");
  fs::remove_all(dir.path);
  EXPECT_NO_THROW(disk.SyncHeldFolders());
}

TEST(FileSystemTest, AFileOpenForWritingKeepsItsBytesWhenItsNameGoes) {
  testing::MemoryFileSystem memory;
  auto file = memory.Create("T.NEW");
  file->Write("one");
  memory.Rename("T.NEW", "U.NEW");
  file->Write("two");
  // The handle follows the file, not the name it was opened under: "two" was written after the
  // rename and still lands behind "one".
  EXPECT_EQ(memory.Load("U.NEW"), "onetwo");
  memory.Remove("U.NEW");
  file->Write("three");  // goes nowhere visible, as on the host
  file->Close();
  // Writing after the removal must not bring the name back.
  EXPECT_EQ(memory.Names(), std::vector<std::string>{});
  EXPECT_THROW(file->Write("closed"), Failure);
}

TEST(FileSystemTest, RelativePathsStartAtTheWorkingDirectory) {
  testing::MemoryFileSystem memory;
  memory.SetWorkingDirectory("/home/qb");
  memory.Store("src/a.bas", "A");
  EXPECT_EQ(memory.ReadAll("/home/qb/src/a.bas"), "A");
  EXPECT_EQ(memory.ReadAll("./src/../src/a.bas"), "A");
  // Worked from /home/qb: ".." leads to /home, "x" goes down, "." stays, "y" ends it. Neither x
  // nor y has been stored, so resolving does not need them to exist.
  EXPECT_EQ(memory.Resolve("../x/./y"), "/home/x/y");
  EXPECT_EQ(memory.Names("/home"), std::vector<std::string>{"qb"});
  EXPECT_EQ(memory.Names(), std::vector<std::string>{"src"});
}

TEST(FileSystemTest, AFullDiskTakesWhatFitsAndRaisesTheRest) {
  testing::MemoryFileSystem memory;
  memory.room = 5;
  auto file = memory.Create("FULL.NEW");
  // Takes 3 of the 5 bytes of room. The next write has 4 bytes for the 2 left, so "de" is kept,
  // "fg" is lost and the file ends as "abcde".
  file->Write("abc");
  try {
    file->Write("defg");
    ADD_FAILURE() << "nothing raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.condition(), Condition::kDiskFull);
  }
  // The file also remembers the condition, so it can be asked for after the exception has been
  // handled.
  EXPECT_EQ(file->first_failure(), Condition::kDiskFull);
  EXPECT_EQ(memory.Load("FULL.NEW"), "abcde");
}

}  // namespace
}  // namespace strata
