// Emitting a long listing: the text lines of the QuickBASIC corpus, each as
// one statement behind a lead line of varying depth, through EmitLine and
// the highlighter to the in-memory screen, printer and cleaned copy.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/text_rules.h"
#include "corpus_bench.h"
#include "listing/emit_line.h"
#include "listing/keyword_table.h"
#include "listing/lead_line_state.h"
#include "program.h"
#include "support/corpus.h"
#include "support/memory_devices.h"

namespace strata {
namespace {

struct Statement {
  std::string text;
  std::string lead;
  bool comment_line;
};

// The source lines of every text file in the corpus, split at CR LF, CR
// or LF, trimmed as statements are.
std::vector<std::string> CorpusLines() {
  std::vector<std::string> lines;
  for (const std::string& file : testing::CorpusTextFiles()) {
    const std::string bytes = testing::ReadHostFile(testing::CorpusPath(file));
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == 26) break;  // Ctrl-Z ends a file
      if (c == '\r' || c == '\n') {
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        lines.push_back(Trim(line));
        line.clear();
      } else if (c != 0) {
        line.push_back(c);
      }
    }
    if (!line.empty()) lines.push_back(Trim(line));
  }
  return lines;
}

// A rail that deepens and shallows like nested blocks do: up to nine units,
// opened, continued and closed.
std::vector<Statement> Listing() {
  std::vector<Statement> statements;
  const std::vector<std::string> lines = CorpusLines();
  statements.reserve(lines.size());
  int depth = 0;
  int step = 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string lead;
    for (int unit = 1; unit < depth; ++unit) lead += kContinueMarker;
    if (depth > 0) {
      const std::size_t phase = i % 5;
      lead += phase == 0 ? kOpenMarker : phase == 4 ? kCloseMarker : kContinueMarker;
    }
    const bool comment = !lines[i].empty() && lines[i][0] == '\'';
    statements.push_back({lines[i], std::move(lead), comment});
    if (i % 5 == 4) {
      depth += step;
      if (depth == 9 || depth == 0) step = -step;
    }
  }
  return statements;
}

const std::vector<Statement>& SharedListing() {
  static const std::vector<Statement> listing = Listing();
  return listing;
}

enum Mode { kScreen, kPrint, kClean };

void EmitListing(benchmark::State& state) {
  if (!bench::HaveCorpusFor(state)) return;
  const Mode mode = static_cast<Mode>(state.range(0));
  const std::vector<Statement>& listing = SharedListing();
  testing::Rig rig;
  Program& program = rig.program;
  FillKeywordTable(program.keywords);
  rig.console.SetPrinterWidth(132);
  rig.console.SetColor(kListingColor);
  rig.run().intake.SourceName = "CORPUS.BAS";
  program.modes.PrinterFlag = mode == kPrint ? 1 : 0;
  program.modes.CleanFlag = mode == kClean ? 1 : 0;
  const std::string clean_path = "CORPUS.NEW";

  std::size_t bytes = 0;
  for (const Statement& s : listing) bytes += s.text.size();

  std::string text;
  for (auto _ : state) {
    if (mode == kClean) rig.console.OpenWrite(2, clean_path);
    rig.printer.bytes.clear();
    rig.run().emitting.LineNumber = 1;
    rig.run().emitting.PageNumber = 1;
    rig.run().structure.OldLeadLine.clear();
    for (const Statement& s : listing) {
      rig.run().structure.LeadLine = s.lead;
      rig.run().intake.CommentLineFlag = s.comment_line ? 1 : 0;
      text = s.text;
      EmitLine(rig.run().emitter, text);
    }
    if (mode == kClean) rig.console.CloseFile(2);
    benchmark::DoNotOptimize(rig.printer.bytes.data());
  }

  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * listing.size()), benchmark::Counter::kIsRate);
  state.counters["lines"] = static_cast<double>(listing.size());
  state.SetLabel(mode == kScreen ? "screen" : mode == kPrint ? "print" : "clean");
}

BENCHMARK(EmitListing)->Arg(kScreen)->Arg(kPrint)->Arg(kClean)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace strata
