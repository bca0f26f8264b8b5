#pragma once
// The printer channel's quick way with the usual listing line, made where
// the line is sent: the line emitter sends one for every line of a
// listing. Only the emitter and the channel itself include it.

#include <cstddef>
#include <cstring>
#include <string_view>

#include "console/byte_scan.h"
#include "console/printer_channel.h"
#include "console/short_copy.h"

namespace strata {
namespace printer_line {

/// A CR or a backspace: a byte that moves the print head back.
inline constexpr ByteSet kHeadMovers = ByteSet::Of("\r\b");

// Whether one of the `size` bytes from `bytes` on moves the print head
// back. The sixteen bytes past them are cleared and looked at with them.
inline bool MovesHead(char* bytes, std::size_t size) {
  std::memset(bytes + size, 0, 16);
  unsigned found = 0;
  for (std::size_t at = 0; at < size; at += 16) found |= ScanBlock<kHeadMovers>(bytes + at);
  return found != 0;
}

}  // namespace printer_line

inline void PrinterChannel::ListingLine(std::string_view lead, std::string_view text) {
  // The usual listing line, lead and text each queued whole and together
  // short of a full buffer, is copied in one go with its line end; any
  // other takes the steps one by one, so that the buffer is sent after
  // the same bytes either way.
  const std::size_t size = lead.size() + text.size();
  // A line that leaves the buffer short of full has the look-ahead in the
  // room past the buffer's size, which the buffer never loses.
  if (used_ + size < buffer_size_ &&
      (width_ == 255 || static_cast<std::size_t>(column_) + size < static_cast<std::size_t>(width_))) {
    // Fewer bytes than columns are left: the line cannot reach the break,
    // whatever control bytes it holds. Lead and text are copied behind the
    // waiting bytes and looked at there.
    char* const out = buffer_.data() + used_;
    CopyShort(out, lead.data(), lead.size());
    CopyShort(out + lead.size(), text.data(), text.size());
    if (!printer_line::MovesHead(out, size)) {
      out[size] = '\r';
      out[size + 1] = '\n';
      used_ += size + 2;
      column_ = 0;
      FlushWhenFull();
      return;
    }
  }
  LineByParts(lead, text);
}

}  // namespace strata
