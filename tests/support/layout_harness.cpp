/*
 * Drives LayoutStatement over a rig of in-memory devices and reads back what it wrote. Statements
 * come in as UTF-8, are laid out as CP437 and are converted back when Lines is read. The mode
 * given to the constructor decides both how the run is set up and where Lines looks: in the
 * printer's bytes, or in TEST.NEW, written through channel 2. BoxPicture builds the expected box
 * lines without touching the rig.
 */
#include "support/layout_harness.h"

#include <algorithm>
#include <cstddef>

#include "basic/words.h"
#include "console/text_rules.h"
#include "listing/keyword_table.h"
#include "structure/layout_statement.h"
#include "support/screen_picture.h"

namespace strata::testing {
namespace {

// The header box that opens the first page takes three printer lines.
constexpr std::size_t kHeaderLines = 3;

std::string WithoutEmphasis(std::string line) {
  // Each code is split into two literals because \x takes in every hex digit that follows, and E
  // and F are hex digits.
  for (const char* code : {"\x1b"
                           "E",
                           "\x1b"
                           "F"}) {
    for (std::size_t at; (at = line.find(code)) != std::string::npos;) line.erase(at, 2);
  }
  return line;
}

}  // namespace

LayoutHarness::LayoutHarness(LayoutMode mode, bool keywords) : mode_(mode) {
  if (keywords) FillKeywordTable(program.keywords);
  rig.console.SetPrinterWidth(132);
  rig.console.SetColor(kListingColor);
  switch (mode) {
    case LayoutMode::kPrint:
      program.modes = Modes{2, 1, 0, 0};
      break;
    case LayoutMode::kCleanWithComments:
      program.modes = Modes{3, 0, 1, 1};
      break;
    case LayoutMode::kCleanWithoutComments:
      program.modes = Modes{4, 0, 1, 0};
      break;
  }
  if (mode != LayoutMode::kPrint) rig.console.OpenWrite(2, "TEST.NEW");
  RunRequest request;
  request.source_name = "TEST.BAS";
  // The run comes last because it takes the modes as they stand when it is made.
  rig.NewRun(request);
}

LayoutHarness::~LayoutHarness() { rig.console.CloseAll(); }

void LayoutHarness::LayOne(std::string_view statement) {
  const std::string text = Utf8ToCp437(statement);
  if (handing == Handing::kAlone) return LayoutStatement(rig.run().layout, Measured(text));
  // Quotes, apostrophes and colons of other statements around it, which
  // the layout must not look at.
  const std::string before = "A$ = \"':";
  const std::string line = before + text + ":' \"";
  CutStatement cut = Measured(text);
  // The view starts at offset 8, the length of before, and covers the same bytes as text. It
  // points into line, which must therefore live until LayoutStatement returns.
  cut.text = std::string_view(line).substr(before.size(), text.size());
  LayoutStatement(rig.run().layout, cut);
}

void LayoutHarness::Lay(const std::vector<std::string>& statements) {
  for (const std::string& statement : statements) LayOne(statement);
}

std::vector<std::string> LayoutHarness::PrinterLines() {
  rig.console.FlushPrinter();
  return CrLfLinesOf(rig.printer.bytes);
}

std::vector<std::string> LayoutHarness::Lines() {
  std::vector<std::string> raw;
  if (mode_ == LayoutMode::kPrint) {
    raw = PrinterLines();
    // The smaller of the two counts keeps the erase in range when fewer than three lines were
    // printed.
    raw.erase(raw.begin(), raw.begin() + std::min(kHeaderLines, raw.size()));
  } else {
    rig.console.CloseFile(2);
    raw = CrLfLinesOf(rig.files.Load("TEST.NEW").value_or(""));
  }
  std::vector<std::string> lines;
  for (std::string& line : raw) lines.push_back(Cp437ToUtf8(WithoutEmphasis(line)));
  return lines;
}

std::string LayoutHarness::LeadLine() { return Cp437ToUtf8(rig.run().structure.LeadLine); }

std::string Blanks(int n) { return std::string(n, ' '); }

std::vector<std::string> BoxPicture(int outside, int inside, int frame_width,
                                    std::string_view title, int p) {
  const std::string fill_rule(frame_width - 3, '\xCD');
  const std::string fill_blank(frame_width - 3, ' ');
  const std::string lead = Blanks(inside) + "'";
  std::string top = lead + "\xC9" + fill_rule + "\xBB";
  std::string middle = lead + "\xBA" + fill_blank + "\xBA";
  std::string bottom = lead + "\xC8" + fill_rule + "\xBC";
  if (p >= 1 && static_cast<std::size_t>(p) <= middle.size()) {
    // The title overwrites the line, right border included, and never lengthens it: in a line of
    // 12 with p 5, 8 bytes are left, so a title of 10 loses its last 2. This happens before the
    // conversion to UTF-8, while each character is still one byte.
    const std::size_t space = middle.size() - (p - 1);
    middle.replace(p - 1, std::min(space, title.size()), title.substr(0, space));
  }
  std::vector<std::string> lines;
  for (const std::string* line : {&top, &middle, &bottom}) {
    lines.push_back(Blanks(outside) + Cp437ToUtf8(*line));
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

}  // namespace strata::testing
