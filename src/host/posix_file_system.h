#pragma once
// The host file system through POSIX calls, with errno mapped onto the
// program's file conditions.

#include "console/ports.h"
#include "console/condition.h"

namespace strata {

class PosixFileSystem : public FileSystem {
 public:
  EntryKind Kind(const std::string& path) override;
  std::vector<std::string> List(const std::string& directory) override;
  std::unique_ptr<InputFile> Open(const std::string& path) override;
  std::unique_ptr<OutputFile> Create(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
  /// mkstemp's way: O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600.
  Temporary CreateTemporary(const std::string& directory) override;
  /// Kept where the signal handlers reach them (host/staged_files.h).
  void NoteStaged(const std::string& path) override;
  void ForgetStaged(const std::string& path) override;
  /// fsync of the file, the permissions of the target (or 0666 less the
  /// umask), rename, fsync of the directory.
  void Replace(const std::string& from, const std::string& to) override;
};

/// The file condition for an errno value of a failed open, read or write.
Condition FileConditionOf(int error_number);

}  // namespace strata
