#include "console/printer_channel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/byte_scan.h"
#include "console/condition.h"
#include "console/ports.h"
#include "console/printer_line.h"
#include "console/short_copy.h"

namespace strata {

PrinterChannel::PrinterChannel(PrinterPort& port, std::size_t buffer_size)
    : port_(port), buffer_size_(buffer_size) {
  buffer_.resize(buffer_size_ + kSpareRoom);
}

void PrinterChannel::Grow(std::size_t more) {
  buffer_.resize(std::max(buffer_.size() * 2, used_ + more));
}

void PrinterChannel::SetPrinterWidth(int width) {
  if (width < 1 || width > 255) Raise(Condition::kIllegalFunctionCall);
  width_ = width;
}

namespace {

constexpr ByteSet kControlBytes = ByteSet::Below(32);

// The control bytes of a text and whether one of them moves the print
// head back (a CR or a backspace).
struct Controls {
  std::size_t count = 0;
  bool moves = false;
};

// Takes in control bytes: `found` has a bit for each, `moving` for each
// byte that moves the head back, among them or not.
void Take(unsigned found, unsigned moving, Controls& controls) {
  // A line holds few control bytes (the pairs around its keywords): they
  // are counted one by one.
  for (unsigned left = found; left != 0; left &= left - 1) ++controls.count;
  controls.moves |= (moving & found) != 0;
}

// Copies the text to `out` and counts its control bytes, sixteen bytes at
// a time, the last step over the sixteen bytes that end it without those
// seen already; without kCopy the bytes are counted where they stand.
template <bool kCopy>
Controls ScanControls(std::string_view text, char* out) {
  using printer_line::kHeadMovers;
  Controls controls;
  const char* bytes = text.data();
  const std::size_t size = text.size();
  if (size < 16) {
    if constexpr (kCopy) CopyShort(out, bytes, size);
    if (const unsigned found = ScanAt<kControlBytes>(text, 0); found != 0) {
      Take(found, ScanAt<kHeadMovers>(text, 0), controls);
    }
    return controls;
  }
  const auto step = [&](std::size_t at, unsigned wanted) {
    if constexpr (kCopy) std::memcpy(out + at, bytes + at, 16);
    if (const unsigned found = ScanBlock<kControlBytes>(bytes + at) & wanted; found != 0) {
      Take(found, ScanBlock<kHeadMovers>(bytes + at), controls);
    }
  };
  std::size_t at = 0;
  for (; at + 16 <= size; at += 16) step(at, 0xFFFF);
  if (at < size) step(size - 16, 0xFFFFu << (at - (size - 16)) & 0xFFFF);
  return controls;
}

Controls CopyAndCount(std::string_view text, char* out) { return ScanControls<true>(text, out); }

// The control bytes of bytes already where they go.
Controls CountControls(std::string_view text) { return ScanControls<false>(text, nullptr); }

}  // namespace

bool PrinterChannel::QueueWhole(std::string_view text) {
  // The usual piece (text, perhaps with ESC E and ESC F) has no CR and no
  // backspace and ends before the automatic break: it is queued whole. It
  // is copied behind the waiting bytes while it is looked at and taken in
  // only when it is such a piece.
  const Controls controls = CopyAndCount(text, Room(text.size()));
  const int counted = static_cast<int>(text.size() - controls.count);
  if (controls.moves || (width_ != 255 && column_ + counted >= width_)) return false;
  used_ += text.size();
  column_ += counted;
  FlushWhenFull();
  return true;
}

void PrinterChannel::PrinterPut(std::string_view text) {
  if (QueueWhole(text)) return;
  QueueByByte(text);
}

void PrinterChannel::QueueByByte(std::string_view text) {
  // Each byte takes at most three: itself and a line end after it.
  char* out = Room(3 * text.size());
  std::size_t written = 0;
  for (char c : text) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if (byte >= 32) {
      ++column_;
    } else if (byte == 13) {
      column_ = 0;
    } else if (byte == 8 && column_ > 0) {
      --column_;
    }
    out[written++] = c;
    if (byte == 13) out[written++] = '\n';
    if (byte >= 32 && column_ >= width_ && width_ != 255) {
      out[written++] = '\r';
      out[written++] = '\n';
      column_ = 0;
    }
  }
  used_ += written;
  FlushWhenFull();
}

void PrinterChannel::PrinterLine(std::string_view lead, std::string_view text) {
  ListingLine(lead, text);
}

void PrinterChannel::LineByParts(std::string_view lead, std::string_view text) {
  // As above, for a line whose control bytes must be counted to know
  // whether it reaches the break.
  char* out = Room(lead.size() + text.size() + kLookAhead);
  CopyShort(out, lead.data(), lead.size());
  CopyShort(out + lead.size(), text.data(), text.size());
  const Controls in_line = CountControls(std::string_view(out, lead.size() + text.size()));
  const int counted = static_cast<int>(lead.size() + text.size() - in_line.count);
  const bool whole = !in_line.moves && (width_ == 255 || column_ + counted < width_);
  if (!whole || used_ + lead.size() + text.size() >= buffer_size_) {
    PrinterPut(lead);
    PrinterLine(text);
    return;
  }
  out[lead.size() + text.size()] = '\r';
  out[lead.size() + text.size() + 1] = '\n';
  used_ += lead.size() + text.size() + 2;
  column_ = 0;
  FlushWhenFull();
}

void PrinterChannel::PrinterLine(std::string_view text) {
  PrinterPut(text);
  char* out = Room(2);
  out[0] = '\r';
  out[1] = '\n';
  used_ += 2;
  column_ = 0;
  FlushWhenFull();
}

void PrinterChannel::Flush() {
  if (used_ == 0) return;
  // The buffer is emptied also when the send is refused: its bytes are
  // dropped rather than offered again with the next ones.
  struct Emptied {
    std::size_t& used;
    ~Emptied() { used = 0; }
  } emptied{used_};
  port_.Send(std::string_view(buffer_.data(), used_));
}

}  // namespace strata
