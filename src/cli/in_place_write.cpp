#include "cli/in_place_write.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "console/condition.h"
#include "console/ports.h"
#include "host/posix_file_system.h"
#include "host/private_spool.h"
#include "host/staged_files.h"

namespace strata {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

/// The path of the file a path names, through any links on the way.
std::string FileBehind(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) RaiseSystem(FileConditionOf(errno), errno);
  std::string target = path;
  if (S_ISLNK(st.st_mode)) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (!resolved) RaiseSystem(FileConditionOf(errno), errno);
    target = resolved.get();
    if (::stat(target.c_str(), &st) != 0) RaiseSystem(FileConditionOf(errno), errno);
  }
  if (!S_ISREG(st.st_mode)) Raise(Condition::kPathFileAccessError);
  return target;
}

}  // namespace

void ReplaceFileContent(FileSystem& files, const std::string& path, PrivateSpool& content) {
  const std::string target = FileBehind(path);
  // Beside the file, so that the move stays on one file system.
  FileSystem::Temporary staged = files.CreateTemporary(FolderOf(target));
  NoteStagedFile(staged.path);
  try {
    std::string chunk;
    for (std::uint64_t at = 0; at < content.size(); at += chunk.size()) {
      content.ReadAt(at, kChunk, chunk);
      staged.file->Write(chunk);
    }
    files.ReplaceOpen(*staged.file, staged.path, target);
  } catch (...) {
    staged.file.reset();
    try {
      files.Remove(staged.path);
    } catch (const Failure&) {
      // The failure that brought us here is the one to tell.
    }
    ForgetStagedFile(staged.path);
    throw;
  }
  ForgetStagedFile(staged.path);
}

}  // namespace strata
