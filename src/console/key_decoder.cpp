#include "console/key_decoder.h"

#include <cstddef>
#include <string>

#include "console/cp437.h"

namespace strata {
namespace {

constexpr uint8_t kEsc = 27;
// An LF fed this soon after a CR belongs to the same Enter.
constexpr int64_t kCrLfPairMs = 10;
// Escape sequences longer than this are garbage and dropped.
constexpr std::size_t kLongestSequence = 256;

/// What the bytes at the front of the buffer make.
struct Scan {
  enum Kind { kKey, kDrop, kIncomplete } kind = kIncomplete;
  std::size_t length = 0;  // bytes consumed (kKey, kDrop)
  Key key;                 // kKey only

  static Scan MakeKey(std::size_t length, Key key) { return {kKey, length, std::move(key)}; }
  static Scan Drop(std::size_t length) { return {kDrop, length, Key()}; }
  static Scan Incomplete() { return {kIncomplete, 0, Key()}; }
};

Key ScanKey(uint8_t scan) { return Key{'\0', static_cast<char>(scan)}; }

/// The key of a "~" sequence's first parameter (the VT220 editing keys):
/// 1 and 7 Home, 4 and 8 End, 5 Page Up, 6 Page Down.
Scan EditingKeyOrDrop(int parameter, std::size_t length) {
  switch (parameter) {
    case 1:
    case 7:
      return Scan::MakeKey(length, ScanKey(kScanHome));
    case 4:
    case 8:
      return Scan::MakeKey(length, ScanKey(kScanEnd));
    case 5:
      return Scan::MakeKey(length, ScanKey(kScanPageUp));
    case 6:
      return Scan::MakeKey(length, ScanKey(kScanPageDown));
    default:
      return Scan::Drop(length);
  }
}

/// The key of a sequence's final byte (A up, B down, C right, D left, H
/// Home, F End, ~ an editing key named by the first parameter).
Scan KeyOrDrop(uint8_t final_byte, int parameter, std::size_t length) {
  switch (final_byte) {
    case 'H':
      return Scan::MakeKey(length, ScanKey(kScanHome));
    case 'F':
      return Scan::MakeKey(length, ScanKey(kScanEnd));
    case '~':
      return EditingKeyOrDrop(parameter, length);
    case 'A':
      return Scan::MakeKey(length, ScanKey(kScanUp));
    case 'B':
      return Scan::MakeKey(length, ScanKey(kScanDown));
    case 'C':
      return Scan::MakeKey(length, ScanKey(kScanRight));
    case 'D':
      return Scan::MakeKey(length, ScanKey(kScanLeft));
    default:
      return Scan::Drop(length);
  }
}

/// A control sequence from position start on (after "ESC [" or "ESC O"):
/// parameter bytes, intermediate bytes, one final byte.
/// Pre: bytes[0] is ESC.
Scan ScanControlSequence(const std::deque<uint8_t>& bytes, std::size_t start) {
  std::size_t i = start;
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i >= kLongestSequence) return Scan::Drop(i);
  if (i == bytes.size()) return Scan::Incomplete();
  uint8_t final_byte = bytes[i];
  if (final_byte < 0x40 || final_byte > 0x7E) {
    // Broken off by a byte that cannot be part of it: drop what came
    // before, the byte itself is read afresh.
    return Scan::Drop(i);
  }
  // The first parameter, up to a ";" (a modifier may follow it).
  int parameter = 0;
  for (std::size_t k = start; k < i && bytes[k] >= '0' && bytes[k] <= '9'; ++k) {
    if (parameter < 1000) parameter = parameter * 10 + (bytes[k] - '0');
  }
  return KeyOrDrop(final_byte, parameter, i + 1);
}

/// A string sequence (OSC, DCS, APC, PM, SOS), ended by BEL or ESC \.
Scan ScanStringSequence(const std::deque<uint8_t>& bytes) {
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    if (bytes[i] == 7) return Scan::Drop(i + 1);
    if (bytes[i] == kEsc) {
      if (i + 1 == bytes.size()) return Scan::Incomplete();
      return Scan::Drop(bytes[i + 1] == '\\' ? i + 2 : i + 1);
    }
    if (i >= kLongestSequence) return Scan::Drop(i);
  }
  return Scan::Incomplete();
}

/// Pre: bytes[0] is ESC.
Scan ScanEscape(const std::deque<uint8_t>& bytes) {
  if (bytes.size() < 2) return Scan::Incomplete();
  uint8_t second = bytes[1];
  switch (second) {
    case '[':
      // The Linux console's function keys are ESC [ [ and a letter.
      if (bytes.size() >= 3 && bytes[2] == '[') {
        if (bytes.size() == 3) return Scan::Incomplete();
        return Scan::Drop(4);
      }
      return ScanControlSequence(bytes, 2);
    case 'O':
      return ScanControlSequence(bytes, 2);
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
      return ScanStringSequence(bytes);
    default:
      break;
  }
  if (second == kEsc || second < 0x20 || second >= 0x80) {
    // ESC pressed twice, or ESC and then another key: the first ESC is the
    // ESC key.
    return Scan::MakeKey(1, Key(1, static_cast<char>(kEsc)));
  }
  // ESC and one character: an Alt combination, which the PC has no key for.
  return Scan::Drop(2);
}

/// Pre: bytes[0] >= 0x80.
Scan ScanUtf8(const std::deque<uint8_t>& bytes) {
  // A character takes at most four bytes.
  std::string front;
  for (std::size_t i = 0; i < bytes.size() && i < 4; ++i)
    front.push_back(static_cast<char>(bytes[i]));
  const Utf8Front character = DecodeUtf8Front(front);
  switch (character.kind) {
    case Utf8Front::Kind::kIncomplete:
      return Scan::Incomplete();
    case Utf8Front::Kind::kInvalid:
      return Scan::Drop(character.length);
    case Utf8Front::Kind::kCharacter:
      break;
  }
  std::optional<uint8_t> byte = Cp437FromUnicode(character.code_point);
  if (!byte) return Scan::Drop(character.length);
  return Scan::MakeKey(character.length, Key(1, static_cast<char>(*byte)));
}

Scan ScanFront(const std::deque<uint8_t>& bytes) {
  uint8_t first = bytes.front();
  if (first == kEsc) return ScanEscape(bytes);
  if (first >= 0x80) return ScanUtf8(bytes);
  switch (first) {
    case 10:
    case 13:
      return Scan::MakeKey(1, Key(1, '\r'));
    case 8:
    case 127:
      return Scan::MakeKey(1, Key(1, '\b'));
    default:
      return Scan::MakeKey(1, Key(1, static_cast<char>(first)));
  }
}

}  // namespace

void KeyDecoder::Feed(uint8_t byte, int64_t now_ms) {
  if (byte == 10 && after_cr_ && now_ms - cr_ms_ <= kCrLfPairMs) {
    after_cr_ = false;
    return;
  }
  after_cr_ = byte == 13;
  if (after_cr_) cr_ms_ = now_ms;
  pending_.push_back(byte);
  last_byte_ms_ = now_ms;
}

std::optional<Key> KeyDecoder::Next(int64_t now_ms) {
  while (!pending_.empty()) {
    Scan scan = ScanFront(pending_);
    if (scan.kind == Scan::kIncomplete) {
      // The rest of a sequence may still be on its way; once the terminal
      // has been quiet long enough, a lone ESC is the ESC key and any other
      // unfinished sequence is dropped.
      if (now_ms - last_byte_ms_ < kEscapeWaitMs) return std::nullopt;
      if (pending_.size() == 1 && pending_.front() == kEsc) {
        pending_.clear();
        return Key(1, static_cast<char>(kEsc));
      }
      pending_.clear();
      return std::nullopt;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(scan.length));
    if (scan.kind == Scan::kKey) return scan.key;
  }
  return std::nullopt;
}

}  // namespace strata
