#pragma once
// Statements laid out by LayoutStatement over the in-memory devices, as a
// run in one of the modes lays them out, and the lines read back from the
// output that shows their bytes best: in the print mode the printer (after
// the page header, with the emphasis codes ESC E / ESC F dropped), in the
// clean modes the cleaned copy in the file system in memory. Texts in and out
// are UTF-8, so that expected lines are written with their box characters.

#include <string>
#include <string_view>
#include <vector>

#include "program.h"
#include "support/memory_devices.h"

namespace strata::testing {

/// How a statement reaches LayoutStatement: as a text of its own, or seen
/// where it stands in a longer source line (as the reading loop hands most
/// statements), with text of other statements right before and after it.
enum class Handing { kAlone, kInALine };

enum class LayoutMode {
  kPrint,                 // listing on screen and printer
  kCleanWithComments,     // cleaned copy with comment boxes
  kCleanWithoutComments,  // cleaned copy without them
};

class LayoutHarness {
 public:
  /// With keywords false the keyword table stays empty, so that the
  /// listing shows every text exactly in the letters it was emitted with.
  explicit LayoutHarness(LayoutMode mode, bool keywords = true);
  ~LayoutHarness();
  LayoutHarness(const LayoutHarness&) = delete;
  LayoutHarness& operator=(const LayoutHarness&) = delete;

  /// Lays out each statement (UTF-8) in order, handed as `handing` says.
  void Lay(const std::vector<std::string>& statements);
  void LayOne(std::string_view statement);

  /// The lines that reached the output so far, as UTF-8. In the clean modes
  /// this closes the cleaned copy: call it once, after the last statement.
  std::vector<std::string> Lines();

  /// The printer bytes cut at CR LF, header included, codes kept; what
  /// waits in the printer's buffer is sent first.
  std::vector<std::string> PrinterLines();

  /// LeadLine as UTF-8.
  std::string LeadLine();

  Rig rig;
  Program& program = rig.program;
  /// The run the statements are laid out in, and its state.
  ListingRun& listing() { return rig.run(); }
  Handing handing = Handing::kAlone;

 private:
  LayoutMode mode_;
};

/// The lines of a text joined with '\n', for readable failure output.
std::string Joined(const std::vector<std::string>& lines);

/// n blanks.
std::string Blanks(int n);

/// The three lines of a framed box as UTF-8: `outside` blanks ahead of each
/// line, then the box line itself: `inside` blanks, an apostrophe, the frame
/// with frame_width - 3 fill characters, and in the middle line the title
/// written from position p of the box line (inside blanks counted), cut at
/// the line's end. A p below 1 leaves the middle line untitled.
std::vector<std::string> BoxPicture(int outside, int inside, int frame_width,
                                    std::string_view title, int p);

}  // namespace strata::testing
