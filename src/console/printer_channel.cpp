#include "console/printer_channel.h"

#include <cstdint>
#include <cstring>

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

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kTops = kOnes * 0x80;

// The top bit of each of the eight bytes that is below 32, and no other.
uint64_t ControlBytes(uint64_t word) {
  return ~(((word & ~kTops) + kOnes * (0x80 - 32)) | word) & kTops;
}

// The top bit of each of the eight bytes that is the byte, and no other.
uint64_t BytesEqual(uint64_t word, uint8_t byte) {
  const uint64_t x = word ^ (kOnes * byte);
  return ~(((x & ~kTops) + ~kTops) | x) & kTops;
}

}  // namespace

void PrinterChannel::PrinterPut(std::string_view text) {
  // The usual piece (text, perhaps with ESC E and ESC F) has no CR and no
  // backspace and ends before the automatic break: it is queued whole.
  // Its control bytes are counted eight at a time.
  std::size_t controls = 0;
  bool moves = false;  // a CR or a backspace
  const char* bytes = text.data();
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    uint64_t found = ControlBytes(word);
    if (found == 0) continue;
    moves |= (BytesEqual(word, 13) | BytesEqual(word, 8)) != 0;
    for (; found != 0; found &= found - 1) ++controls;
  }
  for (; at < text.size(); ++at) {
    const uint8_t byte = static_cast<uint8_t>(bytes[at]);
    if (byte >= 32) continue;
    ++controls;
    moves |= byte == 13 || byte == 8;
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
  buffer_.push_back('\r');
  buffer_.push_back('\n');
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
