#pragma once
// The temporary files of copies and printouts still being written, known at
// a place a signal handler can reach: a program ended by a signal (the
// terminal closed, SIGTERM, Ctrl-C in a batch command) or by an internal
// error removes them, so that no half-written file is left beside its target.

#include <string>

namespace strata {

/// Notes a temporary file that is to go when the program ends abruptly.
/// Safe from several threads at once. A path too long to be kept, or one
/// more than the slots hold, is not noted.
void NoteStagedFile(const std::string& path);
/// The file was committed or removed: nothing more to do for it.
void ForgetStagedFile(const std::string& path);
/// Removes every noted file. Safe in a signal handler.
void RemoveStagedFiles() noexcept;
/// For the batch commands, which have no terminal session to do it: a
/// hang-up, an interrupt or a termination removes the noted files, then
/// ends the program by the same signal. A signal that is ignored (nohup)
/// stays ignored.
void RemoveStagedFilesOnSignals();

}  // namespace strata
