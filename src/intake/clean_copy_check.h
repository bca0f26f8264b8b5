#pragma once
// The last step of a clean run before its copy replaces NAME.NEW: the
// source and the staged copy are read back from the file system and
// compared as programs.

#include <optional>
#include <string>

#include "check/same_program.h"
#include "traps/whereabouts.h"

namespace strata {

class FileTable;

/// The lines of the file open for reading under a number, read by the
/// program's reading rules (the ones a run reads), for the same-program check;
/// a line lying whole in the bytes read in is handed where it stands.
LineSource FileTableLines(FileTable& files, int number);

/// Reads the source (file 1, again from its first line) and the staged
/// cleaned copy (file 2) as statement streams, line by line, and compares
/// them. Returns why the copy must not be saved, naming the first source
/// line whose meaning it would change, or nothing when it is the same
/// program. Leaves file 2 staged and uncommitted. A copy that is not staged
/// (written straight through) is not checked.
std::optional<std::string> CheckCleanCopy(FileTable& files, Whereabouts& where);

/// Why a copy that is not the same program is not saved, naming the first
/// source line whose meaning it would change.
std::string ChangedMeaningMessage(long source_line);

}  // namespace strata
