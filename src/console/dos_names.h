#pragma once
// Finding names typed in the program's DOS form (drive letter and colon,
// backslashes, upper case) on the host file system.

#include <string>
#include <string_view>

namespace strata {

class FileSystem;

/// The host path of a DOS name for reading: the drive is dropped, "\" and
/// "/" both separate directories, and each component is matched against its
/// directory exactly first and then without regard to letter case.
/// Components that match nothing are kept as given.
std::string FindHostPath(FileSystem& files, const std::string& dos_name);

/// The host path of a name inside a directory ("" is the working directory).
std::string JoinHostPath(const std::string& directory, const std::string& name);

/// True when two host names are equal without regard to the letter case of
/// A to Z.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace strata
