#pragma once
// The host file system in memory, for tests (in the manner of ninja's
// VirtualFileSystem): directories and files under absolute paths, relative
// paths taken from a working directory of its own, so that no test has to
// change the working directory of the whole test process. It fails where
// the POSIX calls fail and raises the same conditions PosixFileSystem does.
// A file open for writing keeps its bytes when its name is removed or moved
// meanwhile, as an open file does on the host.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/condition.h"
#include "console/ports.h"

namespace strata::testing {

class MemoryFileSystem : public FileSystem {
 public:
  /// The root and the working directory exist.
  MemoryFileSystem();

  // What a test sees and arranges.
  /// Where relative paths start; made when it is set with SetWorkingDirectory.
  const std::string& working_directory() const { return working_directory_; }
  void SetWorkingDirectory(const std::string& path);
  /// Makes the directory and every missing one on the way.
  void MakeDirectory(const std::string& path);
  /// Creates or replaces a file with the bytes; missing directories on the
  /// way are made.
  void Store(const std::string& path, std::string_view bytes);
  /// The content of a file, or nothing when there is no file of that name.
  std::optional<std::string> Load(const std::string& path) const;
  /// The names in a directory ("" is the working directory), sorted.
  std::vector<std::string> Names(const std::string& directory = "") const;
  /// The absolute path a path names, without "." and "..".
  std::string Resolve(const std::string& path) const;

  /// Writes start failing with fail_with once this many bytes have been
  /// written in all (a disk that fills up); nothing means unlimited.
  std::optional<std::size_t> room;
  Condition fail_with = Condition::kDiskFull;

  // The port.
  EntryKind Kind(const std::string& path) override;
  std::vector<std::string> List(const std::string& directory) override;
  std::unique_ptr<InputFile> Open(const std::string& path) override;
  std::unique_ptr<OutputFile> Create(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;

 private:
  EntryKind KindOf(const std::string& absolute) const;
  static std::string ParentOf(const std::string& absolute);

  std::string working_directory_ = "/work";
  std::set<std::string> directories_;
  std::map<std::string, std::shared_ptr<std::string>> files_;
};

}  // namespace strata::testing
