/*
 * Answers name lookups from folder listings kept in memory, each read from the host at the first
 * lookup in that folder. Names are grouped by their lower-case form, so README and ReadMe share
 * one entry. Changes go to the host first and then into the kept listing, so a host call that
 * throws leaves the listing as it was.
 */
#include "host/folder_cache.h"

#include <algorithm>
#include <utility>

namespace strata {
namespace {

std::string Folded(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

/// One spelling of a folder: "" for the working directory, no "/" at the
/// end but for the root.
std::string FolderKey(std::string directory) {
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  if (directory == ".") directory.clear();
  return directory;
}

/// The folder and the name of a path.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
  // "a/b.txt" gives "a" and "b.txt", "/b.txt" gives "/" and "b.txt"; "./b.txt" gives "" and
  // "b.txt", the same folder key as plain "b.txt".
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {FolderKey(path.substr(0, slash == 0 ? 1 : slash)), path.substr(slash + 1)};
}

}  // namespace

FolderCache::Folder& FolderCache::Listed(const std::string& directory) {
  const std::string key = FolderKey(directory);
  auto found = folders_.find(key);
  if (found != folders_.end()) return found->second;
  Folder folder;
  for (std::string& name : host_.List(directory)) {
    std::string folded = Folded(name);
    folder[std::move(folded)].push_back(std::move(name));
  }
  // Stored only once the whole listing is read, so a listing that throws leaves no half-filled
  // folder. Map nodes do not move, so the reference outlives later insertions.
  return folders_.emplace(key, std::move(folder)).first->second;
}

std::vector<std::string> FolderCache::List(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& [folded, spellings] : Listed(directory)) {
    names.insert(names.end(), spellings.begin(), spellings.end());
  }
  return names;
}

std::vector<std::string> FolderCache::SameNamesIgnoringCase(const std::string& directory,
                                                            const std::string& name) {
  const Folder& folder = Listed(directory);
  auto found = folder.find(Folded(name));
  if (found == folder.end()) return {};
  return found->second;
}

void FolderCache::Enter(const std::string& path) {
  auto [directory, name] = FolderAndName(path);
  auto folder = folders_.find(directory);
  // A folder not listed yet needs no entry: its first lookup will read the name from the host.
  if (folder == folders_.end()) return;
  std::vector<std::string>& spellings = folder->second[Folded(name)];
  // A file created over an existing one is already listed, and its name must not appear twice.
  if (std::find(spellings.begin(), spellings.end(), name) == spellings.end()) {
    spellings.push_back(std::move(name));
  }
}

void FolderCache::Forget(const std::string& path) {
  auto [directory, name] = FolderAndName(path);
  auto folder = folders_.find(directory);
  if (folder == folders_.end()) return;
  auto spellings = folder->second.find(Folded(name));
  if (spellings == folder->second.end()) return;
  std::erase(spellings->second, name);
  // The entry goes with its last spelling; names differing only in case stay.
  if (spellings->second.empty()) folder->second.erase(spellings);
}

std::unique_ptr<OutputFile> FolderCache::Create(const std::string& path) {
  std::unique_ptr<OutputFile> file = host_.Create(path);
  Enter(path);
  return file;
}

void FolderCache::Rename(const std::string& from, const std::string& to) {
  host_.Rename(from, to);
  // Forget comes before Enter so that a rename onto the same path keeps the name listed.
  Forget(from);
  Enter(to);
}

FileSystem::Temporary FolderCache::CreateTemporary(const std::string& directory) {
  Temporary temporary = host_.CreateTemporary(directory);
  Enter(temporary.path);
  return temporary;
}

void FolderCache::Replace(const std::string& from, const std::string& to) {
  host_.Replace(from, to);
  Forget(from);
  Enter(to);
}

void FolderCache::ReplaceOpen(OutputFile& file, const std::string& from, const std::string& to) {
  host_.ReplaceOpen(file, from, to);
  Forget(from);
  Enter(to);
}

void FolderCache::Remove(const std::string& path) {
  host_.Remove(path);
  Forget(path);
}

}  // namespace strata
