#pragma once
// The framed three-line boxes: comment boxes ahead of blocks, CASEs and
// labels in the clean-with-comments mode, and the box under a SUB or
// FUNCTION line in the listing modes. Each box is sized from the lead line
// so that, behind it, every box line ends at column 78.
//
// At a deep lead line the title, or the lines themselves, no longer fit
// their frame: the box then comes out untitled or as empty lines.

#include <string>
#include <string_view>

namespace strata {

struct LayoutContext;
class StatementTrap;

inline constexpr std::string_view kIfBoxTitle = "COMMENT FOR IF STATEMENT";
inline constexpr std::string_view kCaseBoxTitle = "COMMENT FOR CASE STATEMENT";
inline constexpr std::string_view kWhileBoxTitle = "COMMENT FOR WHILE LOOP";
inline constexpr std::string_view kDoBoxTitle = "COMMENT FOR DO LOOP";
inline constexpr std::string_view kForBoxTitle = "COMMENT FOR FOR STATEMENT";
inline constexpr std::string_view kLabelBoxTitle = "COMMENT FOR LABEL";

/// The three lines of one box; each starts empty.
struct BoxLines {
  std::string top;
  std::string middle;
  std::string bottom;
};

/// Where a comment box title starts in the middle line:
/// round(trunc(FrameWidth / 2) - length / 2), halves to even.
int CommentTitlePosition(int frame_width, int title_length);

/// Where a procedure box title starts: round((FrameWidth - length) / 2).
int ProcTitlePosition(int frame_width, int title_length);

/// Comment boxes are inserted only in the clean-with-comments mode, and
/// not when the line emitted last is already a comment.
bool BoxAllowed(const LayoutContext& context);

/// Ahead of a block's first line, after its OpenMarker: blanks the lead
/// line, then three lines 78 - L wide.
void BlockBox(LayoutContext& context, StatementTrap& trap, std::string_view title);

/// Ahead of a CASE line, after its BranchMarker: blanks the lead line,
/// then three lines 73 - L wide, each behind five blanks.
void CaseBox(LayoutContext& context, StatementTrap& trap);

/// Ahead of a label line: three lines of five blanks and a box 73 - L wide;
/// the lead line is left as it is.
void LabelBox(LayoutContext& context, StatementTrap& trap);

/// Builds the box titled with the procedure heading, 78 - L wide; it is
/// emitted later by EmitProcBox.
BoxLines BuildProcBox(LayoutContext& context, StatementTrap& trap, std::string_view heading);

/// Emits the three lines of a procedure box.
void EmitProcBox(LayoutContext& context, StatementTrap& trap, const BoxLines& box);

}  // namespace strata
