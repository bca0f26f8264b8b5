#pragma once
// The rooms the structure engine fills anew for every statement and keeps
// between statements, so that laying out a statement takes no new memory
// once the first statements have set them up. None of them carries a
// value from one statement to the next.

#include <cstddef>
#include <string>
#include <vector>

#include "structure/single_if_expansion.h"

namespace strata {

/// What reading a single-line IF works with.
struct IfRooms {
  /// Where the statement's code can end a head or a statement.
  std::vector<std::size_t> Stops;
  /// The lines of its block form.
  std::vector<BlockLine> Lines;
  /// The text of the line being emitted.
  std::string Line;
  /// True while an expansion works with these rooms.
  bool in_use = false;
};

/// The three lines of a comment box as they were last made for one title,
/// frame width and prefixes: the same box behind a lead line of the same
/// length is emitted from here without being made again.
struct MadeBox {
  int frame_width = -1;
  std::string title;
  std::string frame_prefix;
  std::string emit_prefix;
  std::string lines[3];
  /// The three lines as the cleaned copy takes them behind copy_blanks
  /// blanks, with their line ends; empty when a line has blanks at its end
  /// to lose. copy_blanks is npos until they are made.
  std::string copy;
  std::size_t copy_blanks = std::string::npos;
};

/// The places for the comment boxes made so far.
inline constexpr std::size_t kMadeBoxPlaces = 128;

struct LayoutRooms {
  /// The box line being emitted.
  std::string BoxLine;
  /// The comment boxes made so far, each kept in the place that its title,
  /// frame width and prefixes pick; another box that picks the same place
  /// is made over it.
  MadeBox made_boxes[kMadeBoxPlaces];
  IfRooms single_if;
};

}  // namespace strata
