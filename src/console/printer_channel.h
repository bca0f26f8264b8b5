#pragma once
// The printer channel of the first parallel port: a line width (80 until
// set, 255 for no limit), the column count of the current printer line and
// the automatic line break. Bytes go unchanged to the printer port.
//
// The channel gathers the bytes in a buffer and hands them to the port in
// large sends: when the buffer is full, and whenever Flush is called (the
// console does so before every wait for a key, at the end of a run and
// when the program ends). A port that refuses a send raises its condition
// from there; the bytes of that send are lost, those sent before stay sent.

#include <cstddef>
#include <string>
#include <string_view>

namespace strata {

class PrinterPort;

class PrinterChannel {
 public:
  /// Bytes gathered before they are sent on.
  static constexpr std::size_t kBufferSize = 64 * 1024;

  explicit PrinterChannel(PrinterPort& port, std::size_t buffer_size = kBufferSize);

  /// 1 to 255, else "Illegal function call"; takes effect at once.
  void SetPrinterWidth(int width);
  /// Queues the bytes with the column count and the automatic break.
  void PrinterPut(std::string_view text);
  /// PrinterPut of the text, then CR LF.
  void PrinterLine(std::string_view text);
  /// PrinterPut of the lead, then PrinterLine of the text.
  void PrinterLine(std::string_view lead, std::string_view text);
  /// The same, made where it is called (console/printer_line.h).
  inline void ListingLine(std::string_view lead, std::string_view text);
  /// Sends what is waiting in the buffer. Raises the port's condition when
  /// it refuses the bytes, which are then dropped.
  void Flush();
  /// Bytes waiting to be sent.
  std::size_t pending() const { return used_; }

  int width() const { return width_; }
  int column() const { return column_; }

 private:
  /// Queues a text that neither moves the print head back nor reaches the
  /// automatic break in one go; false, with nothing queued, for any other.
  bool QueueWhole(std::string_view text);
  /// PrinterLine of a lead and a text that may reach the automatic break.
  void LineByParts(std::string_view lead, std::string_view text);
  /// Queues the text byte by byte with the column count and the break.
  void QueueByByte(std::string_view text);
  void FlushWhenFull() {
    if (used_ >= buffer_size_) Flush();
  }
  /// The bytes past those written that a line's copy and look may touch.
  static constexpr std::size_t kLookAhead = 16 + 2;
  /// The room the buffer has past its size from the start.
  static constexpr std::size_t kSpareRoom = 256;
  static_assert(kLookAhead <= kSpareRoom);
  /// Room for `more` bytes behind those waiting, written there before
  /// used_ takes them in.
  char* Room(std::size_t more) {
    if (used_ + more > buffer_.size()) Grow(more);
    return buffer_.data() + used_;
  }
  void Grow(std::size_t more);

  PrinterPort& port_;
  std::size_t buffer_size_;
  /// The waiting bytes are the first used_ of it; the rest is room.
  std::string buffer_;
  std::size_t used_ = 0;
  int width_ = 80;
  int column_ = 0;
};

}  // namespace strata
