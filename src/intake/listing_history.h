#pragma once
// The listing of a run as the screen showed it, kept to be read again when
// the run is over: every row of the text window the run drew, in the order
// shown, with its characters and colours. The rows are kept in a compact
// form (the blanks that end a row left out, or the line of a listing that
// the row was written from, laid into cells when it is read), with the
// offset of every 64th row noted. The first rows stay in memory, in a part
// of a fixed size; what does not fit there lies in a private temporary
// file, the offsets in a second one, so that memory stays bounded at any
// length of listing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_model.h"
#include "host/private_spool.h"

namespace strata {

class ListingHistory : public RowKeeper {
 public:
  /// The memory part takes records while less than this much of it is
  /// used (it has room for one record more); the rows after them go to the
  /// file. The corpus listed as one program (3.9 MB of records) fits whole:
  /// menu screen job 1.46 -> 1.32 times print (ScreenJobAgainstPrint, medians of 5).
  static constexpr std::size_t kMemoryFull = 4 * 1024 * 1024;

  /// Makes the two files; raises the file condition when they cannot be.
  ListingHistory() = default;

  /// Keeps one row. The rows that do not fit in the memory part are written
  /// to the file 64 KiB of them at a time; rows that cannot be written (the
  /// disk of the temporary files is full) end the keeping: the rows kept
  /// before them (in memory or written) stay readable.
  void KeepRow(const Cell* cells) override;
  /// Keeps one row as the line written into it, likewise.
  void KeepLine(const ScreenLine& line) override;

  /// The rows kept (those not written yet are written first).
  uint64_t rows() {
    Flush();
    return rows_;
  }
  /// False once rows could not be kept (those not written yet are written
  /// first).
  bool complete() {
    Flush();
    return complete_;
  }

  /// Rows first to first + count - 1, as far as they were kept. Raises the
  /// file condition of a failed read.
  std::vector<ScreenModel::Row> ReadRows(uint64_t first, std::size_t count);

 private:
  // A block is written once it holds this much, as much as the spool's
  // buffer, so that it goes to the file as it stands; it has room for one
  // record more.
  static constexpr std::size_t kBlockFull = 64 * 1024;
  static constexpr std::size_t kBlockBytes = kBlockFull + 2 * sizeof(Cell) * ScreenModel::kCols;
  static constexpr std::size_t kMemoryBytes = kMemoryFull + 2 * sizeof(Cell) * ScreenModel::kCols;
  /// Room for the record of one more row at the end of the block, the
  /// block written first when it has none.
  char* Room(std::size_t size);
  /// Writes the block's records and offsets to the files.
  void Flush();
  /// The offset of row index * 64.
  uint64_t NotedOffset(uint64_t index);
  /// Replaces `out` with the records from byte `start` to `end`, from the
  /// memory part and the file.
  void ReadRecords(uint64_t start, uint64_t end, std::string& out);

  PrivateSpool cells_;
  PrivateSpool offsets_;
  uint64_t rows_ = 0;
  // The end of the last row kept, the memory part's bytes counted first.
  uint64_t kept_bytes_ = 0;
  bool complete_ = true;
  // The memory part: its records (the first memory_bytes_ bytes of all),
  // the offsets noted for its rows, and whether records still go to it.
  std::unique_ptr<char[]> memory_ = std::make_unique_for_overwrite<char[]>(kMemoryBytes);
  std::vector<uint64_t> memory_offsets_;
  uint64_t memory_bytes_ = 0;
  bool in_memory_ = true;
  // The records and noted offsets not written to the files yet, and the
  // rows and bytes kept before them.
  std::unique_ptr<char[]> block_;
  std::size_t block_used_ = 0;
  std::string block_offsets_;
  uint64_t rows_written_ = 0;
  uint64_t bytes_written_ = 0;
};

}  // namespace strata
