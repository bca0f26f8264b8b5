// The manual page in the repository says what --help says: every option of
// every command is described there, it describes no option the program
// does not have, and it carries the program's version.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/subprocess.h"

namespace strata::testing {
namespace {

/// The options a help text lists under "Options:" ("-o", "--output", ...).
std::set<std::string> HelpOptions(const std::string& help) {
  std::set<std::string> options;
  const std::size_t start = help.find("\nOptions:\n");
  EXPECT_NE(start, std::string::npos) << help;
  const std::size_t end = help.find("\n\n", start + 1);
  const std::string section = help.substr(start, end - start);
  const std::regex option(R"((?:^|\n)  (-[a-z]),(--[a-z-]+)|(?:^|\n)  (--[a-z-]+))");
  for (auto it = std::sregex_iterator(section.begin(), section.end(), option);
       it != std::sregex_iterator(); ++it) {
    for (int group = 1; group <= 3; ++group) {
      if ((*it)[group].matched) options.insert((*it)[group].str());
    }
  }
  return options;
}

/// The options the manual page describes: the first words of its tagged
/// paragraphs, with roff's \- read as a minus.
std::set<std::string> ManualOptions(const std::string& page) {
  std::set<std::string> options;
  const std::regex tagged(R"(\.TP\n\.B[IR]? ([^\n]*))");
  const std::regex option(R"(\\-(\\-)?([a-z][a-z-]*))");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), tagged);
       it != std::sregex_iterator(); ++it) {
    const std::string tag = (*it)[1].str();
    if (tag.rfind("\\-", 0) != 0) continue;  // an example, an exit status
    for (auto o = std::sregex_iterator(tag.begin(), tag.end(), option);
         o != std::sregex_iterator(); ++o) {
      options.insert(((*o)[1].matched ? "--" : "-") + (*o)[2].str());
    }
  }
  return options;
}

TEST(ManualPage, DescribesEveryOptionOfTheHelpAndNoOther) {
  const std::string page = ReadHostFile(STRATA_MAN_PAGE);
  ASSERT_FALSE(page.empty());
  std::set<std::string> from_help;
  for (const char* command : {"", "list", "print", "clean"}) {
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
