#pragma once
// The structure engine: classifies one statement, keeps the lead line,
// records names, expands single-line IFs, inserts boxes, emits the lines.

#include "basic/cut_statement.h"

namespace strata {

struct LayoutContext;

/// Lays out one statement under the statement trap. The statement is seen
/// where the splitter cut it, its outer blanks measured; its text stays as
/// it is until the layout returns. The lines are made in the layout's own
/// buffer, which the statement must not lie in.
void LayoutStatement(LayoutContext& context, CutStatement StatementText);

}  // namespace strata
