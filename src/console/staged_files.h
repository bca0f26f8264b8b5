#pragma once
// The temporary files of cleaned copies still being written, known at a
// place a signal handler can reach: a program ended by a signal (the
// terminal closed, SIGTERM) or by an internal error removes them, so that
// no half-written copy is left beside the source.

#include <string>

namespace strata {

/// Notes a temporary file that is to go when the program ends abruptly.
/// A path too long to be kept is not noted.
void NoteStagedFile(const std::string& path);
/// The file was committed or removed: nothing more to do for it.
void ForgetStagedFile(const std::string& path);
/// Removes every noted file. Safe in a signal handler.
void RemoveStagedFiles() noexcept;

}  // namespace strata
