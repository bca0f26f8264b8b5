#include "console/dos_names.h"

#include <string_view>
#include <vector>

#include "console/ports.h"

namespace strata {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

/// The host name of one component inside a directory: the name itself when
/// it exists as given, else the (alphabetically first) entry that matches it
/// without regard to case, else the name as given.
std::string MatchComponent(FileSystem& files, const std::string& directory,
                           const std::string& name) {
  if (name == "." || name == "..") return name;
  if (files.Kind(JoinHostPath(directory, name)) != EntryKind::kMissing) return name;
  const std::string* best = nullptr;
  std::vector<std::string> entries = files.List(directory);
  for (const std::string& entry : entries) {
    if (SameNameIgnoringCase(entry, name) && (best == nullptr || entry < *best)) best = &entry;
  }
  return best != nullptr ? *best : name;
}

}  // namespace

std::string JoinHostPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

std::string FindHostPath(FileSystem& files, const std::string& dos_name) {
  std::string_view rest = dos_name;
  // A drive letter and colon name no place on the host: "A:TEST.BAS" is
  // TEST.BAS in the working directory.
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    rest.remove_prefix(2);
  }
  const bool absolute = !rest.empty() && IsSeparator(rest.front());

  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    if (end > start) components.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }

  std::string path = absolute ? "/" : "";
  for (const std::string& component : components) {
    path = JoinHostPath(path, MatchComponent(files, path, component));
  }
  return path;
}

}  // namespace strata
