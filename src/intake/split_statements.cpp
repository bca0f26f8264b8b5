#include "intake/split_statements.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "intake/intake_state.h"
#include "intake/statement_splitter.h"
#include "structure/layout_statement.h"

namespace strata {
namespace {

class LayoutSink : public StatementSink {
 public:
  LayoutSink(LayoutContext& layout, std::string& room) : StatementSink(room), layout_(layout) {}
  void Take(std::string& StatementText) override { LayoutStatement(layout_, StatementText); }
  // The layout puts the statement in the room in the form it is emitted
  // in, in one move.
  void TakeInPlace(std::string_view statement, std::size_t blanks, std::size_t length) override {
    LayoutStatement(layout_, statement, StatementBounds{blanks, length}, Room());
  }

 private:
  LayoutContext& layout_;
};

}  // namespace

void SplitStatements(LayoutContext& layout, IntakeState& intake, std::string_view line) {
  LayoutSink sink(layout, intake.StatementText);
  SplitLine(line, intake.CommentLineFlag, sink);
}

}  // namespace strata
