#include "listing/name_index.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "console/text_rules.h"
#include "listing/emit_line.h"
#include "program.h"

namespace strata {
namespace {

// An index line is 76 columns wide; the columns of its three fields.
constexpr int kIndexWidth = 76;
constexpr int kNameColumn = 1;
constexpr int kTypeColumn = 45;
constexpr int kPageColumn = 60;
constexpr int kIndexPageBreak = 60;

constexpr std::string_view kHeading = "----< I N D E X >----";

// A line of blanks with the fields written in at their columns, each
// replacing what stands there and cut at the line's end.
class IndexLine {
 public:
  IndexLine() : text_(Repeat(kIndexWidth, ' ')) {}
  IndexLine& Put(int column, std::string_view field) {
    Overwrite(text_, column, field);
    return *this;
  }
  /// Emitted raw: the leading star keeps the highlighter off it.
  void Emit(Program& program) const {
    std::string line = Join("*", text_);
    EmitLine(program, line);
  }

 private:
  std::string text_;
};

void EmitHeading(Program& program) {
  const int heading_column = RoundToInt((kIndexWidth - static_cast<int>(kHeading.size())) / 2.0);
  IndexLine().Put(heading_column, kHeading).Emit(program);
  IndexLine()
      .Put(kNameColumn, "NAME")
      .Put(kTypeColumn, "TYPE")
      .Put(kPageColumn, "PAGE NUMBER")
      .Emit(program);
  IndexLine().Put(1, Repeat(kIndexWidth, '\xCD')).Emit(program);
}

}  // namespace

void AddIndexEntry(Program& program, std::string type, std::string name) {
  const int32_t page = program.emitter.PageNumber - 1;
  program.names.entries.push_back(NameEntry{std::move(type), std::move(name), page});
}

void ListIndex(Program& program) {
  // In byte order of the names; equal names keep the order in which they
  // were added, exactly as exchanging neighbours until none is out of
  // order leaves them, without that method's quadratic cost on a long
  // index.
  std::vector<NameEntry>& entries = program.names.entries;
  std::stable_sort(entries.begin(), entries.end(), [](const NameEntry& a, const NameEntry& b) {
    return a.IndexName < b.IndexName;
  });

  EmitHeading(program);
  for (const NameEntry& entry : entries) {
    if (program.emitter.LineNumber == kIndexPageBreak) EmitHeading(program);
    IndexLine()
        .Put(kNameColumn, entry.IndexName)
        .Put(kTypeColumn, entry.IndexType)
        .Put(kPageColumn, NumberText(entry.IndexPage))
        .Emit(program);
  }
}

}  // namespace strata
