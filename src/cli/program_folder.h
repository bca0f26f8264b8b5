#pragma once
// The programs in a folder tree, found for the formatter.

#include <string>
#include <vector>

namespace strata {

struct FolderPrograms {
  /// The paths of the programs, each the folder's path joined with the
  /// names below it, in a stable order.
  std::vector<std::string> paths;
  /// True when a folder on the way could not be read (it is reported).
  bool trouble = false;
};

/// Every file named *.bas or *.bi, in any letter case, in the folder and the
/// folders below it: a regular file or a symbolic link to one. Names
/// beginning with a dot (hidden files and folders) are passed over, and a
/// symbolic link to a folder is not followed. The entries of each folder
/// are taken in byte order of their names, a folder's tree where its name
/// stands. A folder that cannot be read is reported (ReportProblem) and
/// the walk goes on. The folder "." gives paths without "./".
FolderPrograms ProgramsInFolder(const std::string& folder);

/// True for a name ending in .bas or .bi, in any letter case.
bool IsProgramName(const std::string& name);

}  // namespace strata
