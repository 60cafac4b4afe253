/*
 * Computes the top-left corner that centres a window, then clamps it to the desktop.
 */
#include "windows/CenterOnDesktop.h"

#include <cmath>

namespace k58 {
namespace {

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int RoundHalfEven(double value) {
  const double down = std::floor(value);
  const double fraction = value - down;
  if (fraction > 0.5) return static_cast<int>(down) + 1;
  if (fraction < 0.5) return static_cast<int>(down);
  const int even = static_cast<int>(down);
  return even % 2 == 0 ? even : even + 1;
}

}  // namespace

ScreenPoint CenterOnDesktop(const ScreenRect& desktop, int windowWidth, int windowHeight) {
  int left = desktop.left + RoundHalfEven(desktop.width / 2.0 - windowWidth / 2.0 - 1);
  int top = desktop.top + RoundHalfEven(desktop.height / 2.0 - windowHeight / 2.0 - 1);
  if (left < desktop.left) left = desktop.left;
  if (left + windowWidth > desktop.Right()) left = desktop.Right() - windowWidth;
  // Bottom before top, the reverse of the horizontal order: a window too tall keeps its top edge,
  // one too wide its right edge.
  if (top + windowHeight > desktop.Bottom()) top = desktop.Bottom() - windowHeight;
  if (top < desktop.top) top = desktop.top;
  return {left, top};
}

}  // namespace k58
