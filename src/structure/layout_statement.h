#pragma once
// The structure engine: classifies one statement, keeps the lead line,
// records names, expands single-line IFs, inserts boxes, emits the lines.

#include <cstddef>
#include <string>
#include <string_view>

namespace strata {

struct LayoutContext;

/// Where the statement stands in its text without its outer blanks (the
/// blanks at its end inside a string left open there stay), as the caller
/// measured it: `blanks` in front, then `length` characters.
struct StatementBounds {
  std::size_t blanks;
  std::size_t length;
};

/// Lays out one statement under the statement trap.
void LayoutStatement(LayoutContext& context, std::string& StatementText);
/// The same for a statement that stands in a source line, `statement` (its
/// outer blanks included) seen where it stands, whose outer blanks were
/// measured already. The statement is laid out in `room`, which takes it in
/// the form it is emitted in; the room must not overlap the line, and the
/// line must stay as it is until the layout returns.
void LayoutStatement(LayoutContext& context, std::string_view statement, StatementBounds bounds,
                     std::string& room);

}  // namespace strata
