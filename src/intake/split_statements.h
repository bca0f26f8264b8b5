#pragma once
// The reading loop's hand-over of one source line to the structure engine.

#include <string_view>

namespace strata {

struct IntakeState;
struct LayoutContext;

/// Marks whole-line comments in CommentLineFlag and hands the statements of
/// the line, in order, to LayoutStatement.
void SplitStatements(LayoutContext& layout, IntakeState& intake, std::string_view line);

}  // namespace strata
