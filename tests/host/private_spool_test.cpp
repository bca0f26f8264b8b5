#include "host/private_spool.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace strata {
namespace {

// Counts the entries of a folder other than . and ..
int EntriesIn(const std::string& dir) {
  int count = 0;
  DIR* d = ::opendir(dir.c_str());
  while (dirent* e = ::readdir(d)) {
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++count;
  }
  ::closedir(d);
  return count;
}

class PrivateSpoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/spool-test-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    old_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (old_.empty()) ::unsetenv("TMPDIR"); else ::setenv("TMPDIR", old_.c_str(), 1);
    ::rmdir(dir_.c_str());
  }
  std::string dir_, old_;
};

TEST_F(PrivateSpoolTest, LeavesNoNameBehind) {
  PrivateSpool spool;
  spool.Append("abc");
  EXPECT_EQ(EntriesIn(dir_), 0);
}

TEST_F(PrivateSpoolTest, ReadsBackAcrossFileAndBuffer) {
  PrivateSpool spool;
  std::string expected;
  // Pieces of every size up to past the buffer, so that reads cross the
  // line between what is written out and what is still buffered.
  for (int i = 0; i < 400; ++i) {
    // Pieces as large as the buffer (64 KiB) and larger go to the file as
    // they stand, with buffered bytes before them or none.
    const std::size_t large = i == 200 ? 70000 : i == 201 ? 65536 : i == 300 ? 65535 : 0;
    const std::string piece(large > 0 ? large : static_cast<std::size_t>(i * 37 % 1000),
                            static_cast<char>('a' + i % 26));
    spool.Append(piece);
    expected += piece;
  }
  ASSERT_EQ(spool.size(), expected.size());
  std::string out;
  for (std::uint64_t at : {std::uint64_t{0}, std::uint64_t{65530}, std::uint64_t{expected.size() - 5},
                           std::uint64_t{expected.size() + 3}}) {
    spool.ReadAt(at, 100, out);
    EXPECT_EQ(out, at < expected.size() ? expected.substr(at, 100) : "") << at;
  }
  for (std::uint64_t at = 0; at < expected.size(); at += 4000) {
    spool.ReadAt(at, 4096, out);
    ASSERT_EQ(out, expected.substr(at, 4096)) << at;
  }
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  PrivateSpool small;
  small.Append("hello\r\n");
  small.CopyTo(pipe_fds[1]);
  ::close(pipe_fds[1]);
  char buf[16] = {};
  EXPECT_EQ(::read(pipe_fds[0], buf, sizeof buf), 7);
  EXPECT_EQ(std::string(buf), "hello\r\n");
  ::close(pipe_fds[0]);
}

TEST_F(PrivateSpoolTest, MissingFolderIsAFailure) {
  ::setenv("TMPDIR", (dir_ + "/none").c_str(), 1);
  EXPECT_ANY_THROW(PrivateSpool{});
}

}  // namespace
}  // namespace strata
