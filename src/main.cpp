// Strata: without arguments the menu program on the user's terminal, with
// a subcommand the batch commands.

#include <unistd.h>

#include "cli/commands.h"
#include "shell/run_on_terminal.h"

int main(int argc, char** argv) {
  if (argc > 1) return strata::RunBatchCommand(argc, argv);
  return strata::RunOnTerminal(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
}
