/*
 * Scans text piece by piece for valid UTF-8 and combines the result with the user's choice to pick
 * an encoding. Add takes the pieces in order, and Finish must follow the last one before
 * DecideEncoding reads the scan. ShownFileName runs the same sequence over a single name.
 */
#include "console/text_encoding.h"

#include <algorithm>

#include "console/byte_scan.h"
#include "console/cp437.h"

namespace strata {

std::optional<EncodingChoice> EncodingChoiceNamed(std::string_view word) {
  if (word == "auto") return EncodingChoice::kAuto;
  if (word == "cp437") return EncodingChoice::kCp437;
  if (word == "utf-8") return EncodingChoice::kUtf8;
  return std::nullopt;
}

void Utf8Scan::Add(std::string_view bytes) {
  if (!valid_ || bytes.empty()) return;
  std::string joined;
  if (!carry_.empty()) {
    // The character the last piece ended inside is at most four bytes.
    joined = carry_;
    // Three more bytes complete any character, as the carry already holds at least one.
    joined.append(bytes.substr(0, std::min<std::size_t>(bytes.size(), 3)));
    const std::size_t from_carry = carry_.size();
    carry_.clear();
    const Utf8Front front = DecodeUtf8Front(joined);
    if (front.kind == Utf8Front::Kind::kIncomplete) {
      // Only a piece under three bytes gets here, so joined holds all of it.
      carry_ = joined;
      return;
    }
    if (front.kind == Utf8Front::Kind::kInvalid) {
      valid_ = false;
      return;
    }
    // With two bytes of a three-byte character carried, this drops 3 - 2 = 1 byte.
    bytes.remove_prefix(front.length - from_carry);
  }
  while (!bytes.empty()) {
    // Runs of ASCII, most of a program, are passed over a block at a time.
    const std::size_t ascii = AsciiPrefix(bytes);
    bytes.remove_prefix(ascii);
    if (bytes.empty()) return;
    high_ = true;
    const Utf8Front front = DecodeUtf8Front(bytes);
    if (front.kind == Utf8Front::Kind::kIncomplete) {
      carry_.assign(bytes);
      return;
    }
    if (front.kind == Utf8Front::Kind::kInvalid) {
      valid_ = false;
      return;
    }
    bytes.remove_prefix(front.length);
  }
}

void Utf8Scan::Finish() {
  if (!carry_.empty()) valid_ = false;
  carry_.clear();
}

TextEncoding DecideEncoding(EncodingChoice choice, const Utf8Scan& scan) {
  switch (choice) {
    case EncodingChoice::kCp437:
      return TextEncoding::kCp437;
    case EncodingChoice::kUtf8:
      return TextEncoding::kUtf8;
    case EncodingChoice::kAuto:
      break;
  }
  return scan.valid() && scan.has_high_byte() ? TextEncoding::kUtf8 : TextEncoding::kCp437;
}

std::string ShownFileName(std::string_view name) {
  Utf8Scan scan;
  scan.Add(name);
  // Without this call, a name ending inside a character would still count as valid.
  scan.Finish();
  if (DecideEncoding(EncodingChoice::kAuto, scan) == TextEncoding::kCp437) {
    return std::string(name);
  }
  std::string shown;
  AppendCp437Form(name, shown);
  return shown;
}

}  // namespace strata
