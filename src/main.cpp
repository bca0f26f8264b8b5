// Strata on the user's terminal.

#include <unistd.h>

#include "shell/run_on_terminal.h"

int main() { return strata::RunOnTerminal(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO); }
