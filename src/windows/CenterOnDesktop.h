#pragma once

namespace k58 {

struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// Where a window of the given size goes to sit in the middle of the desktop,
// kept within its edges. Halves are rounded to the even neighbour.
ScreenPoint CenterOnDesktop(const ScreenRect& desktop, int windowWidth, int windowHeight);

}  // namespace k58
