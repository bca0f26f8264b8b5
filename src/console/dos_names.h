#pragma once
// Finding names typed in the program's DOS form (drive letter and colon,
// backslashes, upper case) on the host file system.

#include <string>
#include <string_view>

namespace strata {

class FileSystem;

/// The host path of a DOS name for reading: the drive is dropped, "\" and
/// "/" both separate directories, and each component is found in its
/// directory (FindInDirectory). Components that match nothing are kept as
/// given.
std::string FindHostPath(FileSystem& files, const std::string& dos_name);

/// The entry of a directory ("" is the working directory) that a typed name
/// means: the name as typed when it exists, else as the host spells its
/// code page 437 letters (UTF-8), else the entry that matches without regard
/// to the case of A to Z and is spelled most like the typed name (typed
/// test.bas finds test.bas before TEST.BAS; a tie goes to the entry first in
/// byte order); the name as typed when nothing matches.
std::string FindInDirectory(FileSystem& files, const std::string& directory,
                            const std::string& name);

/// The host path of a name inside a directory ("" is the working directory).
std::string JoinHostPath(const std::string& directory, const std::string& name);

/// True when two host names are equal without regard to the letter case of
/// A to Z.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace strata
