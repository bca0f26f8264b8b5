#pragma once
// The listing of a run as the screen showed it, kept to be read again when
// the run is over: every row of the text window the run drew, in the order
// shown, with its characters and colours. The rows lie in a private
// temporary file in a compact form (the blanks that end a row left out, or
// the line of a listing that the row was written from, laid into cells
// when it is read), the offset of every 64th row in a second one, so that
// memory stays the same at any length of listing.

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
  /// Makes the two files; raises the file condition when they cannot be.
  ListingHistory() = default;

  /// Keeps one row. The rows are written to the file 64 KiB of them at a
  /// time; rows that cannot be written (the disk of the temporary files is
  /// full) end the keeping: the rows written before them stay readable.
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
  /// Room for the record of one more row at the end of the block, the
  /// block written first when it has none.
  char* Room(std::size_t size);
  /// Writes the block's records and offsets to the files.
  void Flush();
  /// The offset of row index * 64.
  uint64_t NotedOffset(uint64_t index);

  PrivateSpool cells_;
  PrivateSpool offsets_;
  uint64_t rows_ = 0;
  // The end of the last row kept in cells_.
  uint64_t kept_bytes_ = 0;
  bool complete_ = true;
  // The records and noted offsets not written to the files yet, and the
  // rows and bytes written before them.
  std::unique_ptr<char[]> block_ = std::make_unique<char[]>(kBlockBytes);
  std::size_t block_used_ = 0;
  std::string block_offsets_;
  uint64_t rows_written_ = 0;
  uint64_t bytes_written_ = 0;
};

}  // namespace strata
