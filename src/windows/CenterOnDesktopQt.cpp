#include "windows/CenterOnDesktopQt.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "windows/CenterOnDesktop.h"

namespace k58 {

void CenterOnDesktop(QWidget& window) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect desk = screen->geometry();
  const QRect frame = window.frameGeometry();
  const ScreenPoint at =
      CenterOnDesktop(ScreenRect{desk.left(), desk.top(), desk.width(), desk.height()},
                      frame.width(), frame.height());
  window.move(at.x, at.y);
}

}  // namespace k58
