#pragma once
// The printer channel of the first parallel port: a line width (80 until
// set, 255 for no limit), the column count of the current printer line and
// the automatic line break. Bytes go unchanged to the printer port.

#include <string_view>

namespace strata {

class PrinterPort;

class PrinterChannel {
 public:
  explicit PrinterChannel(PrinterPort& port) : port_(port) {}

  /// 1 to 255, else "Illegal function call"; takes effect at once.
  void SetPrinterWidth(int width);
  /// Sends the bytes with the column count and the automatic break.
  void PrinterPut(std::string_view text);
  /// PrinterPut of the text, then CR LF.
  void PrinterLine(std::string_view text);

  int width() const { return width_; }
  int column() const { return column_; }

 private:
  PrinterPort& port_;
  int width_ = 80;
  int column_ = 0;
};

}  // namespace strata
