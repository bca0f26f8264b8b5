#pragma once
// A file system that reads each folder once: a command over many files
// finds names without regard to letter case in the listing it made at the
// first lookup in that folder, not in a new listing for every file.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/ports.h"

namespace strata {

/// Passes everything to the host file system; keeps each folder's names,
/// listed once and indexed by their spelling in small letters, for the
/// lookups without regard to letter case. What is made, moved or removed
/// through it is entered in the folders it keeps, so that the program sees
/// its own files; a change made by someone else meanwhile is seen by the
/// lookups of names as given, not by those without regard to case.
class FolderCache : public FileSystem {
 public:
  explicit FolderCache(FileSystem& host) : host_(host) {}

  EntryKind Kind(const std::string& path) override { return host_.Kind(path); }
  std::vector<std::string> List(const std::string& directory) override;
  std::vector<std::string> SameNamesIgnoringCase(const std::string& directory,
                                                 const std::string& name) override;
  std::unique_ptr<InputFile> Open(const std::string& path) override { return host_.Open(path); }
  std::unique_ptr<OutputFile> Create(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  Temporary CreateTemporary(const std::string& directory) override;
  void NoteStaged(const std::string& path) override { host_.NoteStaged(path); }
  void ForgetStaged(const std::string& path) override { host_.ForgetStaged(path); }
  void Replace(const std::string& from, const std::string& to) override;
  void ReplaceOpen(OutputFile& file, const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;

 private:
  /// A folder's names by their spelling in small letters.
  using Folder = std::unordered_map<std::string, std::vector<std::string>>;
  Folder& Listed(const std::string& directory);
  void Enter(const std::string& path);
  void Forget(const std::string& path);

  FileSystem& host_;
  std::map<std::string, Folder> folders_;
};

}  // namespace strata
