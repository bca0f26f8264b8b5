#pragma once
// The labels, SUBs and FUNCTIONs of the listed file with the page on which
// each was listed, and the index that closes a listing.

#include <cstdint>
#include <string>
#include <vector>

namespace strata {

struct Program;

struct NameEntry {
  std::string IndexType;  // "LABEL", "SUBROUTINE" or "FUNCTION"
  std::string IndexName;
  int32_t IndexPage = 0;  // counts past 32767 like the pages
};

/// Entries in the order added; IndexCount is entries.size(). There is no
/// capacity limit.
struct NameIndex {
  std::vector<NameEntry> entries;
  int IndexCount() const { return static_cast<int>(entries.size()); }
};

/// Records a name with the page whose header was printed last
/// (PageNumber - 1): made once the name's line is out, that is the page the
/// line is printed on.
void AddIndexEntry(Program& program, std::string type, std::string name);

/// Sorts the entries by name in byte order (equal names keep the order in
/// which they were added) and emits the index through EmitLine.
void ListIndex(Program& program);

}  // namespace strata
