#pragma once
// One run of the program over one source file.

namespace strata {

struct Program;

enum class RunEnd {
  kMenu,  // back to the menu (end of file or ESC)
  kExit,  // an empty file name: the program ends
};

RunEnd ListSource(Program& program);

}  // namespace strata
