#pragma once
// The character set a source is written in. It decides how the source's
// text is shown (a listing, a printout, a PDF) and how the lines Strata
// makes in a cleaned copy are written, never what a statement is: the
// pipeline works on the source's bytes as they are, with the characters it
// makes itself (lead lines, frames) in code page 437.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace strata {

enum class TextEncoding {
  kCp437,  // the PC's code page: every byte one character
  kUtf8,
};

/// What the user asked for: "auto", "cp437" or "utf-8".
enum class EncodingChoice { kAuto, kCp437, kUtf8 };

/// The choice a command-line word names; nothing for another word.
std::optional<EncodingChoice> EncodingChoiceNamed(std::string_view word);

/// Looks through a text given in pieces (a file read a chunk at a time)
/// for what the automatic choice needs: whether it is all valid UTF-8, and
/// whether it has a byte above 127 at all.
class Utf8Scan {
 public:
  /// The next piece of the text.
  void Add(std::string_view bytes);
  /// The text is complete: a character cut off at its end is not valid.
  void Finish();
  bool valid() const { return valid_; }
  bool has_high_byte() const { return high_; }

 private:
  bool valid_ = true;
  bool high_ = false;
  // The start of a character that the last piece ended inside.
  std::string carry_;
};

/// The encoding a choice gives a source with this scan: "auto" is UTF-8
/// for a text that is valid UTF-8 with a byte above 127, else code page 437.
TextEncoding DecideEncoding(EncodingChoice choice, const Utf8Scan& scan);

/// A file name as the PC's devices (the screen, the printer) show it: a
/// name that is valid UTF-8 with a byte above 127 in the code page 437 form
/// of its characters ("?" for one the code page lacks); any other as it is.
std::string ShownFileName(std::string_view name);

}  // namespace strata
