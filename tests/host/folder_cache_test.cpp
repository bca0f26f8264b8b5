// The folder cache of the batch commands: a folder is listed once however
// many names are looked up in it, lookups give what the host's listing
// gives, and what the program makes, moves or removes through it is seen.

#include "host/folder_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/dos_names.h"
#include "support/memory_file_system.h"

namespace strata::testing {
namespace {

/// The file system in memory, counting its listings.
class CountingFiles : public MemoryFileSystem {
 public:
  std::vector<std::string> List(const std::string& directory) override {
    ++listings;
    return MemoryFileSystem::List(directory);
  }
  int listings = 0;
};

TEST(FolderCacheTest, AFolderIsListedOnceAndFindsWhatTheHostFinds) {
  CountingFiles host;
  for (const char* name : {"TEST.BAS", "test.bas", "Test.Bas", "other.bas", "q/deep.bas"}) {
    host.Store(name, "X\r\n");
  }
  FolderCache cache(host);
  const std::vector<std::string> typed = {"tEST.bas", "TEST.bas", "OTHER.BAS", "none.bas",
                                          "Q/DEEP.BAS", "q/Deep.bas", "TEST.NEW"};
  for (int round = 0; round < 100; ++round) {
    for (const std::string& name : typed) {
      const int before = host.listings;
      const std::string want = FindHostPath(host, name);
      host.listings = before;
      EXPECT_EQ(FindHostPath(cache, name), want) << name;
    }
  }
  // The working directory and q/.
  EXPECT_EQ(host.listings, 2);
}

TEST(FolderCacheTest, WhatTheProgramMakesMovesAndRemovesIsFound) {
  CountingFiles host;
  host.Store("prog.bas", "X\r\n");
  FolderCache cache(host);
  EXPECT_EQ(FindInDirectory(cache, "", "PROG.NEW"), "PROG.NEW");  // nothing yet
  // A copy staged and moved into place, as a clean job saves one.
  FileSystem::Temporary staged = cache.CreateTemporary("");
  staged.file->Write("Y\r\n");
  staged.file->Close();
  cache.Replace(staged.path, "prog.new");
  EXPECT_EQ(FindInDirectory(cache, "", "PROG.NEW"), "prog.new");
  EXPECT_EQ(cache.SameNamesIgnoringCase("", staged.path), std::vector<std::string>{});
  cache.Rename("prog.new", "Prog.Old");
  EXPECT_EQ(FindInDirectory(cache, "", "PROG.NEW"), "PROG.NEW");
  EXPECT_EQ(FindInDirectory(cache, "", "prog.old"), "Prog.Old");
  cache.Remove("Prog.Old");
  EXPECT_EQ(FindInDirectory(cache, "", "PROG.OLD"), "PROG.OLD");
  EXPECT_EQ(host.listings, 1);
}

}  // namespace
}  // namespace strata::testing
