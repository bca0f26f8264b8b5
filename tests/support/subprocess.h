#pragma once
// Runs a program as a child process with the bytes of its standard input
// given and its standard output and error collected.

#include <string>
#include <vector>

namespace strata::testing {

struct ProcessResult {
  /// The exit status, or 128 + the signal that ended it.
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs argv[0] with the arguments in the working directory given (the
/// test's own when empty). The child's environment is the test's without
/// STRATA_PRINTER and SOURCE_DATE_EPOCH, plus the NAME=value entries given.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = "",
                         const std::vector<std::string>& environment = {},
                         const std::string& working_directory = "");

}  // namespace strata::testing
