#include "host/staged_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace strata {
namespace {

std::string MakeFile(const std::string& dir, int n) {
  const std::string path = dir + "/staged-" + std::to_string(n);
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ::close(fd);
  return path;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

class StagedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/staged-test-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override {
    RemoveStagedFiles();
    for (int n = 0; n < 300; ++n) ::unlink((dir_ + "/staged-" + std::to_string(n)).c_str());
    ::rmdir(dir_.c_str());
  }
  std::string dir_;
};

// Threads of a formatter note and forget their files at the same time:
// every file still noted at the end is removed, every forgotten one kept.
TEST_F(StagedFilesTest, NotedFromManyThreadsAreAllRemovedForgottenOnesKept) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 8; ++i) {
        const std::string path = MakeFile(dir_, t * 8 + i);
        NoteStagedFile(path);
        if (i % 2 == 1) ForgetStagedFile(path);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  RemoveStagedFiles();
  for (int n = 0; n < 128; ++n) {
    EXPECT_EQ(Exists(dir_ + "/staged-" + std::to_string(n)), n % 2 == 1) << n;
  }
}

// A batch command ended by a signal removes its staged files and still
// ends by that signal; an ignored signal stays ignored.
TEST_F(StagedFilesTest, ASignalRemovesTheFilesAndEndsTheProgramByIt) {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string path = MakeFile(dir_, 200 + signal_number);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RemoveStagedFilesOnSignals();
      NoteStagedFile(path);
      ::raise(signal_number);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << signal_number;
    EXPECT_FALSE(Exists(path)) << signal_number;
  }
  const std::string kept = MakeFile(dir_, 250);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGHUP, SIG_IGN);
    RemoveStagedFilesOnSignals();
    NoteStagedFile(kept);
    ::raise(SIGHUP);
    ::_exit(7);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
  EXPECT_TRUE(Exists(kept));
}

}  // namespace
}  // namespace strata
