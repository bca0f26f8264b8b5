#pragma once
// The program on the user's terminal: checks the terminal, takes it over,
// builds the devices and the program state over it, runs the program and
// gives the terminal back on every way out. Returns the exit status.

namespace strata {

/// Runs the program on the terminal of in_fd and out_fd; messages that
/// keep it from starting go to err_fd (status 1).
int RunOnTerminal(int in_fd, int out_fd, int err_fd);

}  // namespace strata
