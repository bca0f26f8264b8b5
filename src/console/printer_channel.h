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
  /// Sends what is waiting in the buffer. Raises the port's condition when
  /// it refuses the bytes, which are then dropped.
  void Flush();
  /// Bytes waiting to be sent.
  std::size_t pending() const { return buffer_.size(); }

  int width() const { return width_; }
  int column() const { return column_; }

 private:
  void FlushWhenFull() {
    if (buffer_.size() >= buffer_size_) Flush();
  }

  PrinterPort& port_;
  std::size_t buffer_size_;
  std::string buffer_;
  int width_ = 80;
  int column_ = 0;
};

}  // namespace strata
