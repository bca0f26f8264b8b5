#include "listing/name_index.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "console/text_rules.h"
#include "listing/emit_line.h"
#include "listing/emitter.h"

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
  void Emit(Emitter& emitter) const {
    std::string line = Join("*", text_);
    EmitLine(emitter, line);
  }

 private:
  std::string text_;
};

void EmitHeading(Emitter& emitter) {
  const int heading_column = RoundToInt((kIndexWidth - static_cast<int>(kHeading.size())) / 2.0);
  IndexLine().Put(heading_column, kHeading).Emit(emitter);
  IndexLine()
      .Put(kNameColumn, "NAME")
      .Put(kTypeColumn, "TYPE")
      .Put(kPageColumn, "PAGE NUMBER")
      .Emit(emitter);
  IndexLine().Put(1, Repeat(kIndexWidth, '\xCD')).Emit(emitter);
}

}  // namespace

std::string_view TypeText(NameType type) {
  switch (type) {
    case NameType::kLabel:
      return "LABEL";
    case NameType::kSubroutine:
      return "SUBROUTINE";
    case NameType::kFunction:
      break;
  }
  return "FUNCTION";
}

void NameIndex::Add(NameType type, std::string_view name, int32_t page) {
  // A text is at most 32767 bytes; the rest of a longer name could never
  // show in its 76 columns anyway.
  if (name.size() > 0xFFFF) name = name.substr(0, 0xFFFF);
  const uint64_t place = (static_cast<uint64_t>(names_.size()) << 16) | name.size();
  slots_.push_back(Slot{place, page, type});
  names_.append(name);
}

void NameIndex::Clear() {
  // The memory goes too: a long index of one run is not kept for the next.
  std::string().swap(names_);
  std::vector<Slot>().swap(slots_);
}

NameEntry NameIndex::operator[](std::size_t i) const {
  const Slot& slot = slots_[i];
  return NameEntry{TypeText(slot.type), NameOf(slot), slot.page};
}

std::vector<NameEntry> NameIndex::Entries() const {
  std::vector<NameEntry> entries;
  entries.reserve(slots_.size());
  for (std::size_t i = 0; i < slots_.size(); ++i) entries.push_back((*this)[i]);
  return entries;
}

void NameIndex::Sort() {
  // Equal names keep their order, as exchanging neighbours until none is
  // out of order leaves them, without that method's quadratic cost. Each
  // comparison is one memcmp of the two names where they lie; the entries
  // moved are 16 bytes each.
  std::stable_sort(slots_.begin(), slots_.end(), [this](const Slot& a, const Slot& b) {
    return NameOf(a) < NameOf(b);
  });
}

void AddIndexEntry(NameIndex& names, const Emitter& emitter, NameType type, std::string_view name) {
  if (emitter.modes.CleanFlag == 1) return;
  names.Add(type, name, emitter.state.PageNumber - 1);
}

void ListIndex(NameIndex& names, Emitter& emitter) {
  names.Sort();

  EmitHeading(emitter);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const NameEntry entry = names[i];
    if (emitter.state.LineNumber == kIndexPageBreak) EmitHeading(emitter);
    IndexLine()
        .Put(kNameColumn, entry.IndexName)
        .Put(kTypeColumn, entry.IndexType)
        .Put(kPageColumn, NumberText(entry.IndexPage))
        .Emit(emitter);
  }
}

}  // namespace strata
