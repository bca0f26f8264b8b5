#pragma once
// Finding names typed in the program's DOS form (drive letter and colon,
// backslashes, upper case) on the host file system.

#include <string>

namespace strata {

class FileSystem;

/// The host path of a DOS name for reading: the drive is dropped, "\" and
/// "/" both separate directories, and each component is matched against its
/// directory exactly first and then without regard to letter case.
/// Components that match nothing are kept as given.
std::string FindHostPath(FileSystem& files, const std::string& dos_name);

}  // namespace strata
