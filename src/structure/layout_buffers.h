#pragma once
// The buffers the structure engine fills anew for every statement and
// keeps between statements, so that laying out a statement takes no new
// memory once the first statements have set them up. None of them carries
// a value from one statement to the next (the comment boxes made so far
// are kept only to be emitted again as they were made).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "structure/single_if_expansion.h"

namespace strata {

/// What reading a single-line IF works with.
struct IfBuffers {
  /// Where the statement's code can end a head or a statement.
  std::vector<std::size_t> stops;
  /// The lines of its block form.
  std::vector<BlockLine> lines;
  /// The text of the line being emitted.
  std::string line;
  /// True while an expansion works with these buffers.
  bool in_use = false;
};

/// The three lines of a comment box as they were last made for one title,
/// frame width and prefixes, behind a lead line of `blanks` characters: the
/// same box behind a lead line of the same length is emitted from here
/// without being made again. The lines are kept as the cleaned copy takes
/// them, one after the other, each behind that many blanks and with its
/// line end; copy_whole is false when a line would lose blanks at its end
/// there.
struct MadeBox {
  int frame_width = -1;
  std::string title;
  std::string frame_prefix;
  std::string emit_prefix;
  std::size_t blanks = 0;
  std::string bytes;
  std::size_t from[3] = {};
  std::size_t length[3] = {};
  bool copy_whole = false;
};

/// The places for the comment boxes made so far.
inline constexpr std::size_t kMadeBoxPlaces = 128;

struct LayoutBuffers {
  /// The statement's line being emitted.
  std::string line;
  /// The box line being emitted.
  std::string box_line;
  /// The comment boxes made so far, each kept in the place that its title,
  /// frame width and prefixes pick; another box that picks the same place
  /// is made over it.
  MadeBox made_boxes[kMadeBoxPlaces];
  IfBuffers single_if;
};

}  // namespace strata
