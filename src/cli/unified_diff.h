#pragma once
// A unified diff of a source against its cleaned copy.

#include <functional>
#include <string>
#include <string_view>

#include "check/same_program.h"

namespace strata {

/// A reader of the lines of a text cut after each LF, each with its LF and
/// any CR, so that a change of line ends shows and the diff applies with
/// patch; a last line without LF is written with "\ No newline at end of
/// file" after it.
LineReader DiffLineReader(ByteReader read);

/// Takes the diff's bytes as they are made.
using DiffWriter = std::function<void(std::string_view bytes)>;

/// Writes the differences between the two texts, line by line, as a
/// unified diff with three lines of context: "--- old_label", "+++
/// new_label", then the hunks. The texts are read as the diff goes: it
/// holds the lines of the change in hand (with a look ahead for the lines
/// where the two texts agree again), not the texts, and its time grows with
/// the texts and the size of each change, not with their product. Pre: the
/// two texts are not the same bytes.
void WriteUnifiedDiff(std::string_view old_label, std::string_view new_label,
                      LineReader old_lines, LineReader new_lines, const DiffWriter& out);

/// The same over two texts in hand; the empty text when they are the same.
std::string UnifiedDiff(std::string_view old_label, std::string_view new_label,
                        std::string_view old_text, std::string_view new_text);

}  // namespace strata
