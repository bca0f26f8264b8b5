#pragma once
// Whether the bytes of a file can be a QuickBASIC program saved as text.
// A program saved in QuickBASIC's Fast Load form (tokenised, first byte
// 0xFC) or any other binary file would send raw control bytes, ESC among
// them, to the printer and into a cleaned copy: it is refused before the
// run begins. The menu program says so in the prompt box, the batch
// commands on standard error.

#include <string>
#include <string_view>

namespace strata {

/// What the prompt box shows for a source that is refused.
inline constexpr std::string_view kNotTextMessage = "THAT FILE IS NOT SAVED AS TEXT!!";

/// How many bytes at the start of a file are looked at for NUL bytes.
inline constexpr std::size_t kTextCheckLength = 128;

/// Why a file with these bytes is no source file, as a phrase that follows
/// its name ("is a QuickBASIC Fast Load file, not text"); empty when it may
/// be one. Only the start of the file is looked at: its first byte and the
/// first kTextCheckLength bytes (a NUL among them).
std::string NotTextReason(std::string_view content);

}  // namespace strata
