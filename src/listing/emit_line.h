#pragma once
// The one exit of every line of a listing and of a cleaned copy: pagination,
// page headers, the cutting of long lines, and the hand-over to the takers
// the emitter chose for the run (screen and sink, printer, cleaned copy).
// The only lines that skip the pieces are those of a comment box made
// already when the cleaned copy is the only taker: EmitMadeCopyLines hands
// them to the copy whole, as that many EmitLine calls would.

#include <string>
#include <string_view>

namespace strata {

class Emitter;

/// Emits LeadLine followed by the text. When the line is cut, the text is
/// left holding its last piece.
void EmitLine(Emitter& emitter, std::string& text);

/// Emits `count` lines of a clean mode whose bytes in the cleaned copy are
/// made already (`copy`: each line behind the blanks of the lead line, with
/// nothing to trim at its end, and its line end), the last of them `last`,
/// as that many EmitLine calls would, when only the copy takes them and its
/// buffer holds them as they are. False, with nothing emitted, when they
/// must go through EmitLine one by one.
bool EmitMadeCopyLines(Emitter& emitter, std::string_view copy, int count, std::string_view last);

}  // namespace strata
