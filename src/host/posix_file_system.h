#pragma once
// The host file system through POSIX calls, with errno mapped onto the
// program's file conditions.

#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <sys/types.h>

#include "console/condition.h"
#include "console/ports.h"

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
  /// The same through the staged file's own descriptor, which is then
  /// closed: nothing is opened again by its name.
  void ReplaceOpen(OutputFile& file, const std::string& from, const std::string& to) override;

  /// From here on a folder that Replace moves a file into is synced once,
  /// by SyncHeldFolders, and not after each move: a command that saves many
  /// files syncs each folder once before it reports that they are saved.
  void HoldFolderSyncs();
  /// Syncs every folder held since HoldFolderSyncs, each once, and holds
  /// none after. When one cannot be synced, the others still are and the
  /// first failure is raised, said of its folder. (A file system that
  /// cannot sync a folder at all, or a folder gone meanwhile, is none.)
  void SyncHeldFolders();

 private:
  /// The permissions a file moved over `to` gets: those of the regular file
  /// there, else those of any new file.
  mode_t ModeFor(const std::string& to);
  /// The move into the folder of `to` reaches the disk, now or when the
  /// held folders are synced.
  void SyncFolderOf(const std::string& to);

  std::mutex mutex_;
  /// The process's umask, read once at the first new file.
  std::optional<mode_t> umask_;
  bool hold_folder_syncs_ = false;
  std::set<std::string> held_folders_;
};

/// The file condition for an errno value of a failed open, read or write.
Condition FileConditionOf(int error_number);

}  // namespace strata
