/*
 * Checks CenterOnDesktop against a table of desktops and window sizes, each row with its expected
 * point.
 */
#include <gtest/gtest.h>

#include "windows/CenterOnDesktop.h"

namespace k58 {
namespace {

TEST(CenterOnDesktop, CentresWithHalvesToEvenAndStaysOnTheDesktop) {
  const struct {
    const char* name;
    // Left, top, width, height; the offset counts before rounding: 1920 + 640 - 281.5 - 1 = 2277.5
    // -> 2278.
    ScreenRect desktop;
    int w, h;
    // Too wide: 200 - 250 - 1 = -51 becomes 400 - 500 = -100; too tall: -101 becomes 0.
    ScreenPoint at;
  } cases[] = {
      // 1024/2 - 563/2 - 1 = 229.5 -> 230 (even); 768/2 - 352/2 - 1 = 207
      {"half rounds up to even", {0, 0, 1024, 768}, 563, 352, {230, 207}},
      // 1025/2 - 562/2 - 1 = 230.5 -> 230 (even); 769/2 - 351/2 - 1 = 208
      {"half rounds down to even", {0, 0, 1025, 769}, 562, 351, {230, 208}},
      {"exact", {0, 0, 800, 600}, 400, 200, {199, 199}},
      {"wider than the desktop sticks to the right edge", {0, 0, 400, 300}, 500, 100, {-100, 99}},
      {"taller than the desktop sticks to the top edge", {0, 0, 400, 300}, 100, 500, {149, 0}},
      {"a screen away from the origin", {1920, 0, 1280, 1024}, 563, 352, {1920 + 358, 335}},
  };
  for (const auto& c : cases) {
    // EXPECT_EQ lets later rows run, so a failure needs its row's name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CenterOnDesktop(c.desktop, c.w, c.h), c.at);
  }
}

}  // namespace
}  // namespace k58
