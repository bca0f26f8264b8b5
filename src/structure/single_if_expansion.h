#pragma once
// A single-line IF listed as a block IF: the IF line, one line for each
// statement between the colons, an ELSE line for each ELSE, and an END IF
// that the program adds itself.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace strata {

struct LayoutContext;
class StatementTrap;

/// Lays out one statement of a branch as a statement of its own line:
/// a FOR, NEXT, DO or LOOP inside a single-line IF opens or closes its
/// block in the block form just as it will when the copy is read again.
/// It refers to the caller's own layout for the length of one expansion.
class PieceLayout {
 public:
  template <class Layout>
    requires(!std::is_same_v<std::remove_cvref_t<Layout>, PieceLayout>)
  PieceLayout(Layout& layout)  // NOLINT: made where the layout is handed on
      : layout_(&layout), lay_(&Lay<Layout>) {}

  void operator()(std::string_view statement) const { lay_(layout_, statement); }

 private:
  template <class Layout>
  static void Lay(void* layout, std::string_view statement) {
    (*static_cast<Layout*>(layout))(statement);
  }

  void* layout_;
  void (*lay_)(void*, std::string_view);
};

/// One line of the block form, in the order emitted: the IF line, a
/// statement, an ELSE line, the END IF. Its text is `front` (a GOTO ahead
/// of a bare line number, a NEXT ahead of a further counter) followed by
/// `length` characters of the statement from offset `from`.
struct BlockLine {
  enum Kind { kOpen, kStatement, kElse, kClose } kind;
  std::string_view front;
  std::size_t from;
  std::size_t length;
  /// For a statement, its length without the blanks at its end.
  std::size_t bare;
};

/// Lays out the trimmed single-line IF s as a block. A statement that
/// cannot be read as one (IF X GOTO 10 without THEN, IF THEN X without a
/// condition, an ELSE too many) is
/// left alone, nothing is emitted, and the result is false so that the
/// caller lists it as a plain statement. Statements of a branch that are
/// block statements go to lay_piece; the others are emitted as they stand.
bool ExpandSingleIf(LayoutContext& context, StatementTrap& trap, std::string_view s,
                    PieceLayout lay_piece);

}  // namespace strata
