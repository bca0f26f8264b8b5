#include "intake/split_statements.h"

#include <cstddef>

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
  void TakeTrimmed(std::string& StatementText, std::size_t blanks, std::size_t length) override {
    LayoutStatement(program_, StatementText, StatementBounds{blanks, length});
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
