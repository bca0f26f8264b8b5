// The manual page in the repository says what --help says: every option of
// every command is described there, it describes no option the program
// does not have, and it carries the program's version.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/subprocess.h"

namespace strata::testing {
namespace {

/// The lines of a text.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

/// The options a help text lists under "Options:" ("-o", "--output", ...):
/// the first word of each of its lines that begin with a minus, cut at
/// commas.
std::set<std::string> HelpOptions(const std::string& help) {
  std::set<std::string> options;
  bool in_options = false;
  for (const std::string& line : LinesOf(help)) {
    if (line == "Options:") {
      in_options = true;
      continue;
    }
    if (line.empty()) in_options = false;
    if (!in_options || line.rfind("  -", 0) != 0) continue;
    std::string word = line.substr(2, line.find(' ', 2) - 2);
    for (std::size_t comma; (comma = word.find(',')) != std::string::npos;) {
      options.insert(word.substr(0, comma));
      word.erase(0, comma + 1);
    }
    options.insert(word);
  }
  return options;
}

/// The options the manual page describes: those in the tags of its tagged
/// paragraphs (the line after .TP) that begin with an option, with roff's
/// \- read as a minus.
std::set<std::string> ManualOptions(const std::string& page) {
  std::set<std::string> options;
  const std::vector<std::string> lines = LinesOf(page);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != ".TP") continue;
    const std::string& tag = lines[i + 1];
    const std::size_t space = tag.find(' ');
    if (tag.rfind(".B", 0) != 0 || space == std::string::npos) continue;
    if (tag.compare(space + 1, 2, "\\-") != 0) continue;  // an example, an exit status
    for (std::size_t at = 0; (at = tag.find("\\-", at)) != std::string::npos;) {
      // One dash, or two for a long option.
      std::size_t dashes = 1;
      at += 2;
      if (tag.compare(at, 2, "\\-") == 0) {
        dashes = 2;
        at += 2;
      }
      std::size_t end = at;
      while (end < tag.size() && ((tag[end] >= 'a' && tag[end] <= 'z') || tag[end] == '-')) ++end;
      std::string option(dashes, '-');
      option.append(tag, at, end - at);
      options.insert(option);
      at = end;
    }
  }
  return options;
}

TEST(ManualPage, DescribesEveryOptionOfTheHelpAndNoOther) {
  const std::string page = ReadHostFile(STRATA_MAN_PAGE);
  ASSERT_FALSE(page.empty());
  std::set<std::string> from_help;
  for (const char* command : {"", "list", "print", "clean", "format"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = {STRATA_BINARY};
    if (*command != '\0') args.push_back(command);
    args.push_back("--help");
    const ProcessResult help = RunProcess(args);
    EXPECT_EQ(help.status, 0);
    const std::set<std::string> options = HelpOptions(help.out);
    EXPECT_FALSE(options.empty());
    from_help.insert(options.begin(), options.end());
    // The command itself has its section, with its synopsis line.
    if (*command != '\0') {
      EXPECT_NE(page.find(std::string(".SS ") + command + "\n"), std::string::npos);
      EXPECT_NE(page.find(std::string(".B strata ") + command + "\n"), std::string::npos);
    }
  }
  EXPECT_EQ(ManualOptions(page), from_help);
}

TEST(ManualPage, CarriesTheVersion) {
  const std::string page = ReadHostFile(STRATA_MAN_PAGE);
  const ProcessResult version = RunProcess({STRATA_BINARY, "--version"});
  EXPECT_EQ(version.status, 0);
  ASSERT_TRUE(version.out.ends_with("\n"));
  const std::string text = version.out.substr(0, version.out.size() - 1);  // "strata 1.37"
  EXPECT_NE(page.find("\"" + text + "\""), std::string::npos) << "the .TH line names " << text;
}

}  // namespace
}  // namespace strata::testing
