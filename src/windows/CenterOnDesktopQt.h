#pragma once

class QWidget;

namespace k58 {

// Moves a window to the middle of the screen it is on.
void CenterOnDesktop(QWidget& window);

}  // namespace k58
