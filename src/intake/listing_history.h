#pragma once
// The listing of a run as the screen showed it, kept to be read again when
// the run is over: every row of the text window the run drew, in the order
// shown, with its characters and colours. The rows lie in a private
// temporary file in a compact form (the blanks that end a row left out, or
// the line of a listing that the row was written from, laid into cells
// when it is read), the offset of every 64th row in a second one, so that
// memory stays the same at any length of listing.

#include <cstdint>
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

  /// Keeps one row. A row that cannot be written (the disk of the temporary
  /// files is full) ends the keeping: the rows before it stay readable.
  void KeepRow(const Cell* cells) override;
  /// Keeps one row as the line written into it, likewise.
  void KeepLine(const ScreenLine& line) override;

  /// The rows kept.
  uint64_t rows() const { return rows_; }
  /// False once a row could not be kept.
  bool complete() const { return complete_; }

  /// Rows first to first + count - 1, as far as they were kept. Raises the
  /// file condition of a failed read.
  std::vector<ScreenModel::Row> ReadRows(uint64_t first, std::size_t count);

 private:
  /// Appends one row's record.
  void Keep(std::string_view record);
  /// The offset of row index * 64.
  uint64_t NotedOffset(uint64_t index);

  PrivateSpool cells_;
  PrivateSpool offsets_;
  uint64_t rows_ = 0;
  // The end of the last row kept in cells_.
  uint64_t kept_bytes_ = 0;
  bool complete_ = true;
};

}  // namespace strata
