#pragma once

class QWidget;

namespace k58 {

// A window of fixed size on a screen too small for it (a small display, a
// large scale): when the window, its frame included, would not fit the
// screen's free area, its fixed-size content (held by the window's layout,
// or a main window's central widget) goes into a scroll area as large as the
// free area allows, and the window is moved inside that area, so that every
// button can be reached. A window that fits is left exactly as it is.
// Returns whether the content now scrolls.
bool FitOnScreen(QWidget& window, QWidget& content);

}  // namespace k58
