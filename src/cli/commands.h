#pragma once
// The batch commands: `strata list`, `strata print`, `strata clean` and
// `strata format`,
// each a small function over the same run as the menu program, with its
// exit status.

#include <optional>
#include <string>
#include <vector>

#include "console/text_encoding.h"

namespace strata {

struct ListOptions {
  /// "auto" (colour only on a terminal), "always" or "never".
  std::string color = "auto";
  bool html = false;
  std::vector<std::string> files;
  /// The sources' encoding (--encoding).
  EncodingChoice encoding = EncodingChoice::kAuto;
};

struct PrintOptions {
  /// "-" standard output, a name ending in ".pdf" a PDF, any other path a
  /// file or device; nothing: the printer destination of STRATA_PRINTER.
  std::optional<std::string> output;
  std::vector<std::string> files;
  /// The sources' encoding (--encoding).
  EncodingChoice encoding = EncodingChoice::kAuto;
};

struct CleanOptions {
  bool comments = false;
  /// Only for one file: the cleaned copy goes here.
  std::optional<std::string> output;
  bool to_stdout = false;
  bool check = false;
  bool diff = false;
  std::vector<std::string> files;
  /// The sources' encoding (--encoding).
  EncodingChoice encoding = EncodingChoice::kAuto;
};

struct FormatOptions {
  bool comments = false;
  bool check = false;
  bool diff = false;
  bool to_stdout = false;
  /// Files, folders (walked for their programs) and - (standard input).
  std::vector<std::string> paths;
  /// The sources' encoding (--encoding).
  EncodingChoice encoding = EncodingChoice::kAuto;
};

int ListCommand(const ListOptions& options);
int PrintCommand(const PrintOptions& options);
int CleanCommand(const CleanOptions& options);
int FormatCommand(const FormatOptions& options);

/// The command line: parses it (CLI11), runs the command, returns the exit
/// status. A usage error is one line on standard error naming what was
/// wrong, then the way to the help (status 2).
int RunBatchCommand(int argc, char** argv);

}  // namespace strata
