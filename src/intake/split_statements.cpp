#include "intake/split_statements.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "intake/statement_splitter.h"
#include "program.h"
#include "structure/layout_statement.h"

namespace strata {
namespace {

class LayoutSink : public StatementSink {
 public:
  explicit LayoutSink(Program& program)
      : StatementSink(program.intake.StatementText), program_(program) {}
  void Take(std::string& StatementText) override { LayoutStatement(program_, StatementText); }
  // The layout puts the statement in the room in the form it is emitted
  // in, in one move.
  void TakeInPlace(std::string_view statement, std::size_t blanks, std::size_t length) override {
    LayoutStatement(program_, statement, StatementBounds{blanks, length}, Room());
  }

 private:
  Program& program_;
};

}  // namespace

void SplitStatements(Program& program, std::string_view line) {
  LayoutSink sink(program);
  SplitLine(line, program.intake.CommentLineFlag, sink);
}

}  // namespace strata
