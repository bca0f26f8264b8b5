/*
 * Collects program paths by a depth-first walk that appends to one shared result. Each folder is
 * read to its end and closed before its sorted names are examined, so the recursion keeps no
 * directory open. A folder that fails to open sets the trouble flag, and the walk continues with
 * its siblings.
 */
#include "cli/program_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "cli/batch.h"
#include "host/posix_file_system.h"

namespace strata {
namespace {

// Only the name's ASCII capitals are folded, so the ending must be passed in lower case: "A.BAS"
// matches ".bas".
bool EndsWithIgnoringCase(const std::string& name, std::string_view ending) {
  if (name.size() < ending.size()) return false;
  for (std::size_t i = 0; i < ending.size(); ++i) {
    char c = name[name.size() - ending.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
  return true;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder == ".") return name;
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

void Walk(const std::string& folder, FolderPrograms& found) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    ReportProblem(folder, MessageOf(FileConditionOf(errno)));
    found.trouble = true;
    return;
  }
  std::vector<std::string> names;
  while (const struct dirent* entry = ::readdir(dir)) {
    // This also drops "." and "..", which would make the recursion endless.
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = Join(folder, name);
    struct stat st {};
    // lstat reports a link as a link, so the folder test below cannot recurse through one.
    if (::lstat(path.c_str(), &st) != 0) continue;  // gone since the listing
    if (S_ISDIR(st.st_mode)) {
      Walk(path, found);
      continue;
    }
    if (!IsProgramName(name)) continue;
    // A link counts when it leads to a file; one to a folder is not followed.
    if (S_ISLNK(st.st_mode) && (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) continue;
    // For a link, st now describes its target.
    if (S_ISREG(st.st_mode)) found.paths.push_back(path);
  }
}

}  // namespace

bool IsProgramName(const std::string& name) {
  return EndsWithIgnoringCase(name, ".bas") || EndsWithIgnoringCase(name, ".bi");
}

FolderPrograms ProgramsInFolder(const std::string& folder) {
  FolderPrograms found;
  Walk(folder, found);
  return found;
}

}  // namespace strata
