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
};

struct LayoutRooms {
  /// The box line being emitted.
  std::string BoxLine;
  IfRooms single_if;
};

}  // namespace strata
