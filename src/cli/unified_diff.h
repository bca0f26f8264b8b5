#pragma once
// A unified diff of a source against its cleaned copy.

#include <string>
#include <string_view>

namespace strata {

/// The differences between the two texts, line by line, as a unified diff
/// with three lines of context ("--- old_label", "+++ new_label", hunks);
/// the empty text when they are the same. Lines are cut at LF and keep any
/// CR, so a change of line ends shows and the diff applies with patch; a
/// last line without LF is marked "\ No newline at end of file".
std::string UnifiedDiff(std::string_view old_label, std::string_view new_label,
                        std::string_view old_text, std::string_view new_text);

}  // namespace strata
