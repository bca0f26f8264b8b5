#pragma once
// The same-program check of a clean run's staged copy: started with the
// copy, it reads the source again and the copy as it is written, on a
// thread of its own, and gives its verdict before the copy replaces
// NAME.NEW.

#include <optional>
#include <string>

#include "traps/whereabouts.h"

namespace strata {

class FileTable;

/// Starts the check of the staged cleaned copy open as file 2 against the
/// source open as file 1, read again from its first line: from here on the
/// check is shown every write of the copy. A copy that is not staged
/// (written straight through) is not checked. Closing file 2 in any way
/// stops the check.
void StartCleanCopyCheck(FileTable& files);

/// The copy is complete: the check's verdict on it. Returns why the copy
/// must not be saved, naming the first source line whose meaning it would
/// change, or nothing when it is the same program; raises what the check
/// raised. Leaves file 2 staged and uncommitted. A copy that is not staged
/// is not checked.
std::optional<std::string> CheckCleanCopy(FileTable& files, Whereabouts& where);

/// Why a copy that is not the same program is not saved, naming the first
/// source line whose meaning it would change.
std::string ChangedMeaningMessage(long source_line);

}  // namespace strata
