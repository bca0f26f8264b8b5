#include "console/printer_channel.h"

#include "console/ports.h"
#include "traps/condition.h"

namespace strata {

void PrinterChannel::SetPrinterWidth(int width) {
  if (width < 1 || width > 255) Raise(Condition::kIllegalFunctionCall);
  width_ = width;
}

void PrinterChannel::PrinterPut(std::string_view text) {
  // Bytes go out in runs between the points where a line end is added, so
  // a line costs one send however long it is.
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    uint8_t byte = static_cast<uint8_t>(c);
    if (byte >= 32) {
      ++column_;
    } else if (byte == 13) {
      column_ = 0;
    } else if (byte == 8 && column_ > 0) {
      --column_;
    }
    out.push_back(c);
    if (byte == 13) out.push_back('\n');
    if (byte >= 32 && column_ >= width_ && width_ != 255) {
      out.append("\r\n");
      column_ = 0;
    }
  }
  port_.Send(out);
}

void PrinterChannel::PrinterLine(std::string_view text) {
  PrinterPut(text);
  port_.Send("\r\n");
  column_ = 0;
}

}  // namespace strata
