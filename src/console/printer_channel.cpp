#include "console/printer_channel.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "console/ports.h"
#include "console/printer_line.h"
#include "console/condition.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The control bytes of a text and whether one of them moves the print
// head back (a CR or a backspace).
struct Controls {
  std::size_t count = 0;
  bool moves = false;
};

// Takes in the control bytes of eight bytes of text; `found` holds the top
// bit of each control byte among them.
void Count(uint64_t word, uint64_t found, Controls& controls) {
  controls.moves |= ((BytesEqual(word, 13) | BytesEqual(word, 8)) & found) != 0;
  // One in each byte that holds a control byte, added up in the top byte.
  controls.count += static_cast<std::size_t>(((found >> 7) * kOnes) >> 56);
}

#if defined(__SSE2__)
// Copies sixteen bytes from `from` to `to` (unless kCopy is false: then
// they are only looked at) and takes in their control bytes, those whose
// bit is set in `wanted` (the low sixteen bits, one per byte).
template <bool kCopy>
void CopyAndCount16(const char* from, char* to, unsigned wanted, Controls& controls) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  if constexpr (kCopy) _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
  // A byte below 32 is the smaller of itself and 31.
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(31)), bytes);
  const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(control)) & wanted;
  if (found == 0) return;
  // A line holds few control bytes (the pairs around its keywords): they
  // are counted one by one.
  for (unsigned left = found; left != 0; left &= left - 1) ++controls.count;
  const __m128i moving = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(13)),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8(8)));
  controls.moves |= (static_cast<unsigned>(_mm_movemask_epi8(moving)) & found) != 0;
}
#endif

// Copies the text to `out` and counts its control bytes, eight bytes at a
// time; without kCopy the bytes are counted where they stand.
template <bool kCopy>
Controls ScanControls(std::string_view text, char* out) {
  Controls controls;
  const char* bytes = text.data();
  const std::size_t size = text.size();
  std::size_t at = 0;
#if defined(__SSE2__)
  // Where the processor compares sixteen bytes at once, a text of sixteen
  // bytes and more is looked at in steps of sixteen, the last step over
  // the sixteen bytes that end it, without those seen already.
  if (size >= 16) {
    // Bytes counted where they stand have no place to go.
    const auto place = [out](std::size_t i) { return kCopy ? out + i : nullptr; };
    for (; at + 16 <= size; at += 16) {
      CopyAndCount16<kCopy>(bytes + at, place(at), 0xFFFF, controls);
    }
    if (at < size) {
      const std::size_t last = size - 16;
      CopyAndCount16<kCopy>(bytes + last, place(last), 0xFFFFu << (at - last) & 0xFFFF, controls);
    }
    return controls;
  }
#endif
  for (; at + 8 <= size; at += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    if constexpr (kCopy) std::memcpy(out + at, &word, sizeof word);
    const uint64_t found = ControlBytes(word);
    if (found != 0) Count(word, found, controls);
  }
  if (at == size) return controls;
  if constexpr (std::endian::native == std::endian::little) {
    if (size >= 8) {
      // The last eight bytes, copied again over those already there; the
      // ones looked at already are shifted out of the count.
      uint64_t word;
      std::memcpy(&word, bytes + size - 8, sizeof word);
      if constexpr (kCopy) std::memcpy(out + size - 8, &word, sizeof word);
      const int seen = static_cast<int>(8 - (size - at));
      const uint64_t found = ControlBytes(word) >> (8 * seen);
      if (found != 0) Count(word >> (8 * seen), found, controls);
      return controls;
    }
  }
  for (; at < size; ++at) {
    const uint8_t byte = static_cast<uint8_t>(bytes[at]);
    if constexpr (kCopy) out[at] = bytes[at];
    if (byte >= 32) continue;
    ++controls.count;
    controls.moves |= byte == 13 || byte == 8;
  }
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
