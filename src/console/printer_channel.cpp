#include "console/printer_channel.h"

#include <cstdint>

#include "console/byte_scan.h"
#include "console/ports.h"
#include "console/condition.h"

namespace strata {

PrinterChannel::PrinterChannel(PrinterPort& port, std::size_t buffer_size)
    : port_(port), buffer_size_(buffer_size) {
  buffer_.reserve(buffer_size_ + 256);
}

void PrinterChannel::SetPrinterWidth(int width) {
  if (width < 1 || width > 255) Raise(Condition::kIllegalFunctionCall);
  width_ = width;
}

void PrinterChannel::PrinterPut(std::string_view text) {
  // The usual piece (text, perhaps with ESC E and ESC F) has no CR and no
  // backspace and ends before the automatic break: it is queued whole.
  std::size_t controls = 0;
  bool moves = false;  // a CR or a backspace
  // From control byte to control byte, over the plain text between them.
  for (std::size_t at = PlainPrefix(text); at < text.size();) {
    const uint8_t byte = static_cast<uint8_t>(text[at]);
    ++controls;
    moves |= byte == 13 || byte == 8;
    ++at;
    at += PlainPrefix(text.substr(at));
  }
  const int counted = static_cast<int>(text.size() - controls);
  if (!moves && (width_ == 255 || column_ + counted < width_)) {
    buffer_.append(text);
    column_ += counted;
    FlushWhenFull();
    return;
  }
  for (char c : text) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if (byte >= 32) {
      ++column_;
    } else if (byte == 13) {
      column_ = 0;
    } else if (byte == 8 && column_ > 0) {
      --column_;
    }
    buffer_.push_back(c);
    if (byte == 13) buffer_.push_back('\n');
    if (byte >= 32 && column_ >= width_ && width_ != 255) {
      buffer_.append("\r\n");
      column_ = 0;
    }
  }
  FlushWhenFull();
}

void PrinterChannel::PrinterLine(std::string_view text) {
  PrinterPut(text);
  buffer_.append("\r\n");
  column_ = 0;
  FlushWhenFull();
}

void PrinterChannel::Flush() {
  if (buffer_.empty()) return;
  // The buffer is emptied also when the send is refused: its bytes are
  // dropped rather than offered again with the next ones.
  struct Emptied {
    std::string& buffer;
    ~Emptied() { buffer.clear(); }
  } emptied{buffer_};
  port_.Send(buffer_);
}

}  // namespace strata
