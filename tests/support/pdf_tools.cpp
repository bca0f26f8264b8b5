/*
 * Runs poppler's tools through the shell and picks values out of their text output. CommandOutput
 * marks the test as failed without stopping it, so the parsers must cope with empty or partial
 * text and then return -1 or fewer entries. Each path goes through ShellQuoted before it joins a
 * command line.
 */
#include "support/pdf_tools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace strata::testing {

// Within single quotes the shell takes everything literally except the quote itself. Each one
// therefore closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return output;
  }
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  // Waits for the command to end; 0 means it exited normally with status 0.
  const int status = ::pclose(pipe);
  EXPECT_EQ(status, 0) << command;
  return output;
}

int PdfPageCount(const std::string& path) {
  std::istringstream info(CommandOutput("pdfinfo " + ShellQuoted(path) + " 2>&1"));
  std::string line;
  while (std::getline(info, line)) {
    // stoi skips the blanks that pad the number.
    if (line.starts_with("Pages:")) return std::stoi(line.substr(6));
  }
  return -1;
}

std::vector<PdfFont> PdfFonts(const std::string& path) {
  std::istringstream table(CommandOutput("pdffonts " + ShellQuoted(path)));
  std::vector<PdfFont> fonts;
  std::string line;
  // Two heading lines, then one line per font: name, type (one or more
  // words), encoding, then emb sub uni "yes"/"no", object number, generation.
  std::getline(table, line);
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.size() < 7) continue;
    PdfFont font;
    font.name = words[0];
    if (auto plus = font.name.find('+'); plus != std::string::npos) font.name.erase(0, plus + 1);
    // The flags are counted from the end because the type may take several words. In "AB+Mono CID
    // TrueType Identity-H yes yes no 8 0" n is 9, so words 4 and 5 are the embedded and subset
    // flags.
    const std::size_t n = words.size();
    font.embedded = words[n - 5] == "yes";
    font.subset = words[n - 4] == "yes";
    fonts.push_back(font);
  }
  return fonts;
}

std::vector<std::string> PdfPageText(const std::string& path, int page) {
  const std::string number = std::to_string(page);
  std::istringstream text(CommandOutput("pdftotext -layout -f " + number + " -l " + number + " " +
                                        ShellQuoted(path) + " -"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

std::vector<PdfWord> PdfWords(const std::string& path, int page) {
  const std::string number = std::to_string(page);
  const std::string html = CommandOutput("pdftotext -bbox -f " + number + " -l " + number + " " +
                                         ShellQuoted(path) + " -");
  // <word xMin="18.000000" yMin="-1.529275" xMax="25.199393" yMax="12.379186">A</word>
  auto attribute = [&](std::size_t from, const std::string& name) {
    const std::size_t at = html.find(name + "=\"", from);
    return at == std::string::npos ? 0.0 : std::stod(html.substr(at + name.size() + 2));
  };
  std::vector<PdfWord> words;
  for (std::size_t at = 0; (at = html.find("<word ", at)) != std::string::npos;) {
    const std::size_t text = html.find('>', at) + 1;
    const std::size_t close = html.find("</word>", text);
    // When no '>' is found, npos + 1 wraps to 0, so 0 marks a tag that was cut off.
    if (text == 0 || close == std::string::npos) break;
    words.push_back(PdfWord{html.substr(text, close - text), attribute(at, "xMin"),
                            attribute(at, "yMin"), attribute(at, "xMax"), attribute(at, "yMax")});
    at = close;
  }
  return words;
}

}  // namespace strata::testing
