#include "intake/listing_history.h"

#include <algorithm>
#include <cstring>

#include "console/condition.h"
#include "traps/failure_note.h"

namespace strata {
namespace {

constexpr int kCols = ScreenModel::kCols;
constexpr std::size_t kOffsetSize = sizeof(uint64_t);
// One offset is noted for this many rows.
constexpr uint64_t kRowsPerOffset = 64;
// The second byte of a record that holds a line rather than cells (a
// record of cells has the number of them there, at most 80), and the bytes
// before the line's own.
constexpr uint8_t kLineRecord = 0xFF;
constexpr std::size_t kLineHead = 7;

uint64_t OffsetAt(const std::string& bytes, std::size_t index) {
  uint64_t offset = 0;
  std::memcpy(&offset, bytes.data() + index * kOffsetSize, kOffsetSize);
  return offset;
}

}  // namespace

void ListingHistory::KeepRow(const Cell* cells) {
  if (!complete_) return;
  // A record: the colour of the blanks that end the row, the number of
  // cells before them, and those cells as they are (a character and a
  // colour each).
  static_assert(sizeof(Cell) == 2);
  const Cell blank{' ', cells[kCols - 1].attr};
  // The blanks at the end, four cells at a time, then one at a time.
  const Cell four_blanks[4] = {blank, blank, blank, blank};
  int used = kCols;
  while (used >= 4 && std::memcmp(cells + used - 4, four_blanks, sizeof four_blanks) == 0)
    used -= 4;
  while (used > 0 && cells[used - 1] == blank) --used;
  const std::size_t cell_bytes = sizeof(Cell) * static_cast<std::size_t>(used);
  char* record = Room(2 + cell_bytes);
  record[0] = static_cast<char>(blank.attr);
  record[1] = static_cast<char>(used);
  std::memcpy(record + 2, cells, cell_bytes);
}

void ListingHistory::KeepLine(const ScreenLine& line) {
  if (!complete_) return;
  // A record: the colour of the blanks behind the line, kLineRecord, the
  // colours and sizes of the line and its bytes. Most rows of a listing
  // leave the screen as lines; their cells are laid when they are read.
  char* record = Room(kLineHead + line.size);
  record[0] = static_cast<char>(line.fill);
  record[1] = static_cast<char>(kLineRecord);
  record[2] = static_cast<char>(line.start);
  record[3] = static_cast<char>(line.emphasis);
  record[4] = static_cast<char>(line.listing);
  record[5] = static_cast<char>(line.lead);
  record[6] = static_cast<char>(line.size);
  std::memcpy(record + kLineHead, line.bytes, line.size);
}

char* ListingHistory::Room(std::size_t size) {
  // The first records stay in the memory part, written nowhere.
  if (in_memory_) {
    if (memory_bytes_ < kMemoryFull) {
      if (rows_ % kRowsPerOffset == 0) memory_offsets_.push_back(kept_bytes_);
      char* record = memory_.get() + memory_bytes_;
      memory_bytes_ += size;
      kept_bytes_ += size;
      ++rows_;
      return record;
    }
    // The part is full: the rows after it go to the file.
    in_memory_ = false;
    rows_written_ = rows_;
    bytes_written_ = kept_bytes_;
    block_ = std::make_unique_for_overwrite<char[]>(kBlockBytes);
  }
  // The records are gathered in a block written with one write of its own:
  // this runs for every row a listing scrolls.
  if (block_used_ >= kBlockFull) Flush();
  // Every kRowsPerOffset-th row's offset is noted: a row is found from
  // the one before it that was noted, each record telling its own length.
  if (rows_ % kRowsPerOffset == 0) {
    char offset[kOffsetSize];
    std::memcpy(offset, &kept_bytes_, kOffsetSize);
    block_offsets_.append(offset, kOffsetSize);
  }
  char* record = block_.get() + block_used_;
  block_used_ += size;
  kept_bytes_ += size;
  ++rows_;
  return record;
}

void ListingHistory::Flush() {
  if (block_used_ == 0 && block_offsets_.empty()) return;
  // The block goes to the file as it stands when it fills the spool's
  // buffer; a last, partial one through the buffer.
  const bool written = !FailureOf([this] {
                          offsets_.Append(block_offsets_);
                          cells_.Append(std::string_view(block_.get(), block_used_));
                        }).has_value();
  if (written) {
    rows_written_ = rows_;
    bytes_written_ = kept_bytes_;
  } else {
    // The rows of the block are not kept, nor any after them.
    complete_ = false;
    rows_ = rows_written_;
    kept_bytes_ = bytes_written_;
  }
  block_used_ = 0;
  block_offsets_.clear();
}

uint64_t ListingHistory::NotedOffset(uint64_t index) {
  if (index < memory_offsets_.size()) return memory_offsets_[index];
  std::string bytes;
  offsets_.ReadAt((index - memory_offsets_.size()) * kOffsetSize, kOffsetSize, bytes);
  if (bytes.size() != kOffsetSize) Raise(Condition::kDeviceIoError);
  return OffsetAt(bytes, 0);
}

void ListingHistory::ReadRecords(uint64_t start, uint64_t end, std::string& out) {
  out.clear();
  if (start < memory_bytes_) {
    const uint64_t stop = std::min(end, memory_bytes_);
    out.assign(memory_.get() + start, static_cast<std::size_t>(stop - start));
  }
  if (end > memory_bytes_) {
    // The file holds the records after the memory part's.
    const uint64_t from = std::max(start, memory_bytes_);
    std::string tail;
    cells_.ReadAt(from - memory_bytes_, static_cast<std::size_t>(end - from), tail);
    if (tail.size() != end - from) Raise(Condition::kDeviceIoError);
    out += tail;
  }
}

std::vector<ScreenModel::Row> ListingHistory::ReadRows(uint64_t first, std::size_t count) {
  Flush();
  std::vector<ScreenModel::Row> rows;
  if (first >= rows_) return rows;
  count = static_cast<std::size_t>(std::min<uint64_t>(count, rows_ - first));
  // The records from the noted row at or before the first one up to the
  // noted row after the last one (or the end).
  const uint64_t from_note = first / kRowsPerOffset;
  const uint64_t after_note = (first + count - 1) / kRowsPerOffset + 1;
  const uint64_t start = NotedOffset(from_note);
  const uint64_t end = after_note * kRowsPerOffset < rows_ ? NotedOffset(after_note) : kept_bytes_;
  if (end < start) Raise(Condition::kDeviceIoError);
  std::string records;
  ReadRecords(start, end, records);

  const auto* in = reinterpret_cast<const uint8_t*>(records.data());
  std::size_t at = 0;
  for (uint64_t row = from_note * kRowsPerOffset; row < first + count; ++row) {
    if (at + 2 > records.size()) Raise(Condition::kDeviceIoError);
    if (in[at + 1] == kLineRecord) {
      if (at + kLineHead > records.size()) Raise(Condition::kDeviceIoError);
      ScreenLine line;
      line.fill = in[at];
      line.start = in[at + 2];
      line.emphasis = in[at + 3];
      line.listing = in[at + 4];
      line.lead = in[at + 5];
      line.size = in[at + 6];
      const std::size_t length = kLineHead + line.size;
      if (line.lead > line.size || line.size > ScreenLine::kMaxBytes ||
          at + length > records.size()) {
        Raise(Condition::kDeviceIoError);
      }
      std::memcpy(line.bytes, in + at + kLineHead, line.size);
      if (row >= first) line.LayInto(rows.emplace_back().data());
      at += length;
      continue;
    }
    const std::size_t used = in[at + 1];
    const std::size_t length = 2 + sizeof(Cell) * used;
    if (used > static_cast<std::size_t>(kCols) || at + length > records.size()) {
      Raise(Condition::kDeviceIoError);
    }
    if (row >= first) {
      ScreenModel::Row& cells = rows.emplace_back();
      cells.fill(Cell{' ', in[at]});
      std::memcpy(cells.data(), in + at + 2, sizeof(Cell) * used);
    }
    at += length;
  }
  return rows;
}

}  // namespace strata
