/*
 * Runs a child to its end with three files in a fresh temporary directory as its standard streams.
 * Since these are files and not pipes, a child with much output never blocks on a full pipe, and
 * the parent can simply wait and read the results afterwards. The call blocks for as long as the
 * child runs.
 */
#include "support/subprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace strata::testing {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Dropped(const char* entry) {
  // The "=" is part of the comparison, so only the exact variable matches: STRATA_PRINTER_X=1 is
  // kept.
  for (const char* name : {"STRATA_PRINTER=", "SOURCE_DATE_EPOCH="}) {
    if (std::strncmp(entry, name, std::strlen(name)) == 0) return true;
  }
  return false;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::string>& environment,
                         const std::string& working_directory) {
  std::string pattern = (fs::temp_directory_path() / "strata-proc-XXXXXX").string();
  // mkdtemp writes the final name over the Xs, so it needs a modifiable string.
  const fs::path dir = ::mkdtemp(pattern.data());
  const fs::path in_path = dir / "in";
  const fs::path out_path = dir / "out";
  const fs::path err_path = dir / "err";
  // The unnamed stream closes at the end of this statement, so the input is in the file before the
  // child opens it.
  std::ofstream(in_path, std::ios::binary) << input;

  std::vector<std::string> env_strings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!Dropped(*entry)) env_strings.emplace_back(*entry);
  }
  for (const std::string& entry : environment) env_strings.push_back(entry);
  std::vector<char*> envp;
  // These pointers lead into env_strings, which must not grow from here on: a reallocation would
  // leave them dangling.
  for (std::string& entry : env_strings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& arg : args) argp.push_back(arg.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!working_directory.empty()) {
    // File actions run in the order added, so the stream files are opened before the directory
    // changes.
    posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str());
  }
  pid_t child = -1;
  const int spawned =
      ::posix_spawn(&child, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    fs::remove_all(dir);
    // posix_spawn returns its error number, so the message uses that and not errno.
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
  }
  int wait_status = 0;
  // A signal caught by the test can interrupt the wait; it is then started again.
  while (::waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
  }
  ProcessResult result;
  // Exit status 3 gives 3; an end by SIGKILL (9) gives 137.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                         : 128 + WTERMSIG(wait_status);
  result.out = Slurp(out_path);
  result.err = Slurp(err_path);
  fs::remove_all(dir);
  return result;
}

}  // namespace strata::testing
