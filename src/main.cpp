// Strata: without arguments the menu program on the user's terminal, with
// a subcommand the batch commands.

#include <unistd.h>

#include "cli/commands.h"
#include "host/staged_files.h"
#include "host/standard_descriptors.h"
#include "shell/run_on_terminal.h"

int main(int argc, char** argv) {
  // Before any file is opened: a closed standard descriptor would be given
  // to the first file, and messages or listings would be written into it.
  strata::OpenClosedStandardDescriptors();
  if (argc > 1) {
    // A batch command stopped by a signal leaves no temporary file behind
    // (the menu's terminal session does the same for the menu).
    strata::RemoveStagedFilesOnSignals();
    return strata::RunBatchCommand(argc, argv);
  }
  return strata::RunOnTerminal(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
}
