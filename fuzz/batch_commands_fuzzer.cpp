// libFuzzer target: the batch commands' own input handling. Arbitrary bytes
// become a command line (the command, its options and FILE names), a
// SOURCE_DATE_EPOCH and a source file in a folder of its own (also given on
// standard input), and the real command runs over them, in this process, on
// the real file system of that folder. A command fails the fuzzer when it
// crashes or trips a sanitizer, lets an exception out, ends with a status
// the commands never give, or leaves a temporary file behind.
//
// The input: the words before the first two NUL bytes, each ended by a NUL
// (the first is SOURCE_DATE_EPOCH, "-" for unset; the others follow
// "strata"), then the source. An input without two NULs is a source alone,
// its first byte choosing one of a few command lines. A word that could
// reach outside the folder (an absolute path, "..", a drive with a path) is
// replaced by the source's name, so that nothing outside the folder is ever
// written.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/commands.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSourceName[] = "prog.bas";

/// Command lines for an input that is a source alone.
const std::vector<std::vector<std::string>> kCommandLines = {
    {"list", kSourceName},
    {"list", "--html", "--color=always", "PROG"},
    {"print", "-o", "-", kSourceName},
    {"print", "-o", "out.pdf", "-"},
    {"clean", "--check", kSourceName},
    {"clean", "--comments", "--diff", "-"},
    {"clean", "-o", "tidy.bas", "PROG.BAS"},
    {"format", "--diff", "--encoding=utf-8", kSourceName},
    {"format", kSourceName},
    {"clean", "--encoding", "cp437", "--stdout", "Prog"},
};

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "\n*** %s\n", what.c_str());
  std::abort();
}

/// The folder every command runs in, made once and kept as the working
/// directory.
const fs::path& Folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "strata-batch-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Finding("no folder to run in");
    fs::current_path(pattern);
    return fs::path(pattern);
  }();
  return folder;
}

/// Removes the folder when the fuzzer ends.
void RemoveFolder() {
  std::error_code error;
  fs::current_path(fs::temp_directory_path(), error);
  fs::remove_all(Folder(), error);
}

/// Whether a word could name something outside the folder.
bool ReachesOut(std::string_view word) {
  if (word.find("..") != std::string_view::npos) return true;
  if (!word.empty() && (word.front() == '/' || word.front() == '\\')) return true;
  // "C:\x" and "C:/x" start at a root; "-o/x" and "--output=/x" name one.
  if (word.size() >= 3 && word[1] == ':' && (word[2] == '\\' || word[2] == '/')) return true;
  for (std::string_view prefix : {"-o", "--output="}) {
    if (word.starts_with(prefix) && word.size() > prefix.size() &&
        (word[prefix.size()] == '/' || word[prefix.size()] == '\\')) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder();
  std::atexit(RemoveFolder);
  // The listings and copies written to standard output are not looked at.
  const int null = ::open("/dev/null", O_WRONLY);
  if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) Finding("no /dev/null");
  ::close(null);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fs::path& folder = Folder();

  std::vector<std::string> words;
  std::string_view source = bytes;
  std::string epoch = "-";
  if (const std::size_t end = bytes.find(std::string_view("\0\0", 2));
      end != std::string_view::npos) {
    std::string_view rest = bytes.substr(0, end + 1);
    source = bytes.substr(end + 2);
    while (!rest.empty()) {
      const std::size_t nul = rest.find('\0');
      words.emplace_back(rest.substr(0, nul));
      rest.remove_prefix(nul + 1);
    }
    epoch = words.front();
    words.erase(words.begin());
  } else {
    words = kCommandLines[bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]) % kCommandLines.size()];
  }
  for (std::string& word : words) {
    if (ReachesOut(word)) word = kSourceName;
  }

  // The source in the folder and on standard input.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) fs::remove_all(entry, error);
  {
    const int fd = ::open(kSourceName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, source.data(), source.size()) != static_cast<ssize_t>(source.size())) {
      Finding("the source could not be written");
    }
    ::close(fd);
    const int in = ::open(kSourceName, O_RDONLY);
    if (in < 0 || ::dup2(in, STDIN_FILENO) < 0) Finding("no standard input");
    ::close(in);
  }
  if (epoch == "-") {
    ::unsetenv("SOURCE_DATE_EPOCH");
  } else {
    ::setenv("SOURCE_DATE_EPOCH", epoch.c_str(), 1);
  }
  ::unsetenv("STRATA_PRINTER");

  std::vector<std::string> arguments = {"strata"};
  arguments.insert(arguments.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int status = -1;
  try {
    status = strata::RunBatchCommand(static_cast<int>(arguments.size()), argv.data());
  } catch (const std::exception& exception) {
    Finding(std::string("an exception left the command: ") + exception.what());
  } catch (...) {
    Finding("an exception left the command");
  }
  if (status < 0 || status > 3) Finding("exit status " + std::to_string(status));

  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".strata-") != std::string::npos) {
      Finding("a temporary file was left behind: " + name);
    }
  }
  return 0;
}
