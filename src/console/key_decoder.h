#pragma once
// Turns the bytes a terminal sends for keys into PC keys: a text of one
// byte for a key with a character code, or byte 0 and a scan code for a
// key without one. Pure: it is given the time of every byte and of every
// question, so the lone-ESC decision can be tested with injected time.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace strata {

using Key = std::string;

/// Scan codes of the keys without a character code that the decoder makes.
inline constexpr uint8_t kScanUp = 72;
inline constexpr uint8_t kScanDown = 80;
inline constexpr uint8_t kScanLeft = 75;
inline constexpr uint8_t kScanRight = 77;
inline constexpr uint8_t kScanHome = 71;
inline constexpr uint8_t kScanEnd = 79;
inline constexpr uint8_t kScanPageUp = 73;
inline constexpr uint8_t kScanPageDown = 81;

class KeyDecoder {
 public:
  /// How long a lone ESC is held before it counts as the ESC key.
  static constexpr int64_t kEscapeWaitMs = 50;

  /// Pre: bytes are fed in the order typed, with non-decreasing times.
  void Feed(uint8_t byte, int64_t now_ms);
  /// The next complete key, if any, at time now_ms. Keys come out in the
  /// order typed. Arrow sequences (CSI and SS3 forms) become 0+72, 0+80,
  /// 0+75, 0+77, Home and End (ESC [ H, ESC O H, ESC [ 1 ~, ESC [ 7 ~ and
  /// the F, 4 and 8 forms) 0+71 and 0+79, Page Up and Page Down (ESC [ 5 ~,
  /// ESC [ 6 ~) 0+73 and 0+81; CR and LF become 13; 127 and 8 become 8; a UTF-8 character
  /// becomes its code page 437 byte where one exists (and is dropped
  /// otherwise); other escape sequences are dropped whole; an ESC with
  /// nothing after it for kEscapeWaitMs is the ESC key 27.
  std::optional<Key> Next(int64_t now_ms);
  /// True while bytes fed wait to become keys (Next may then answer
  /// differently at a later time).
  bool Holding() const { return !pending_.empty(); }

 private:
  std::deque<uint8_t> pending_;
  int64_t last_byte_ms_ = 0;
  // A CR was the last byte fed, at cr_ms_: an LF right behind it is the
  // same Enter (terminals that send CR LF for one key).
  bool after_cr_ = false;
  int64_t cr_ms_ = 0;
};

}  // namespace strata
