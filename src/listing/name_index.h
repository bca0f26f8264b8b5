#pragma once
// The labels, SUBs and FUNCTIONs of the listed file with the page on which
// each was listed, and the index that closes a listing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace strata {

class Emitter;

enum class NameType : uint8_t { kLabel, kSubroutine, kFunction };

/// "LABEL", "SUBROUTINE" or "FUNCTION", as the index shows the type.
std::string_view TypeText(NameType type);

/// One entry as the index shows it; the name's bytes stay in the index.
struct NameEntry {
  std::string_view IndexType;
  std::string_view IndexName;
  int32_t IndexPage = 0;  // counts past 32767 like the pages
};

/// The entries in the order added, until Sort; IndexCount is their number.
/// There is no capacity limit. The names lie one after the other in one
/// text, and an entry is 16 bytes beside its name's bytes (a label costs
/// little more than its name, however many a program has).
class NameIndex {
 public:
  void Add(NameType type, std::string_view name, int32_t page);
  void Clear();
  int IndexCount() const { return static_cast<int>(slots_.size()); }
  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  NameEntry operator[](std::size_t i) const;
  /// Every entry, in the order held.
  std::vector<NameEntry> Entries() const;
  /// In byte order of the names; equal names keep the order in which they
  /// were added.
  void Sort();

 private:
  struct Slot {
    /// Where the name starts in names_ (high 48 bits) and its length (low
    /// 16: a name is a text of at most 32767 bytes).
    uint64_t place;
    int32_t page;
    NameType type;
  };
  static_assert(sizeof(Slot) == 16);
  std::string_view NameOf(const Slot& slot) const {
    return std::string_view(names_).substr(slot.place >> 16, slot.place & 0xFFFF);
  }

  std::string names_;
  std::vector<Slot> slots_;
};

/// Records a name with the page whose header was printed last
/// (PageNumber - 1): made once the name's line is out, that is the page the
/// line is printed on. The clean jobs, which list no index, keep nothing.
void AddIndexEntry(NameIndex& names, const Emitter& emitter, NameType type, std::string_view name);

/// Sorts the entries by name in byte order (equal names keep the order in
/// which they were added) and emits the index through EmitLine.
void ListIndex(NameIndex& names, Emitter& emitter);

}  // namespace strata
