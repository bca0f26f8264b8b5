/*
 * Joins the splitter to the layout: each statement reaches LayoutStatement as soon as it is cut,
 * before the next one is.
 */
#include "intake/split_statements.h"

#include <string_view>

#include "basic/cut_statement.h"
#include "intake/intake_state.h"
#include "intake/statement_splitter.h"
#include "structure/layout_statement.h"

namespace strata {
namespace {

class LayoutSink : public StatementSink {
 public:
  explicit LayoutSink(LayoutContext& layout) : layout_(layout) {}
  void Take(CutStatement StatementText) override { LayoutStatement(layout_, StatementText); }

 private:
  LayoutContext& layout_;
};

}  // namespace

void SplitStatements(LayoutContext& layout, IntakeState& intake, std::string_view line) {
  LayoutSink sink(layout);
  SplitLine(line, intake.CommentLineFlag, intake.StatementText, sink);
}

}  // namespace strata
