#pragma once
// The code page 437 double-line box characters the program draws with.

namespace strata {

inline constexpr char kBoxTopLeft = '\xC9';      // ╔
inline constexpr char kBoxTopRight = '\xBB';     // ╗
inline constexpr char kBoxBottomLeft = '\xC8';   // ╚
inline constexpr char kBoxBottomRight = '\xBC';  // ╝
inline constexpr char kBoxVertical = '\xBA';     // ║
inline constexpr char kBoxHorizontal = '\xCD';   // ═

}  // namespace strata
