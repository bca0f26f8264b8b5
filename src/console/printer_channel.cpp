#include "console/printer_channel.h"

#include <cstdint>
#include <string>

#include "console/ports.h"
#include "console/condition.h"

namespace strata {

void PrinterChannel::SetPrinterWidth(int width) {
  if (width < 1 || width > 255) Raise(Condition::kIllegalFunctionCall);
  width_ = width;
}

void PrinterChannel::PrinterPut(std::string_view text) {
  // Bytes go out in one send with the line ends the channel adds, so a line
  // costs one send however long it is. The column count is kept only once
  // the printer has taken the bytes; a refused send leaves it as it was.
  std::string out;
  out.reserve(text.size() + 4);
  int column = column_;
  for (char c : text) {
    uint8_t byte = static_cast<uint8_t>(c);
    if (byte >= 32) {
      ++column;
    } else if (byte == 13) {
      column = 0;
    } else if (byte == 8 && column > 0) {
      --column;
    }
    out.push_back(c);
    if (byte == 13) out.push_back('\n');
    if (byte >= 32 && column >= width_ && width_ != 255) {
      out.append("\r\n");
      column = 0;
    }
  }
  port_.Send(out);
  column_ = column;
}

void PrinterChannel::PrinterLine(std::string_view text) {
  PrinterPut(text);
  port_.Send("\r\n");
  column_ = 0;
}

}  // namespace strata
