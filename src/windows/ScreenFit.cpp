#include "windows/ScreenFit.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>

namespace k58 {
namespace {

// Before the window manager has framed a window its frame is unknown: take
// another framed window's, else a usual title bar and border.
QSize FrameExtra(const QWidget& window) {
  // Offscreen windows have no frames at all.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return {0, 0};
  QSize extra = window.frameGeometry().size() - window.geometry().size();
  if (!extra.isEmpty()) return extra;
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == &window || !other->isVisible()) continue;
    extra = other->frameGeometry().size() - other->geometry().size();
    if (!extra.isEmpty()) return extra;
  }
  return {8, 36};
}

bool PutInScrollArea(QWidget& window, QWidget& content, QScrollArea* area) {
  if (auto* main = qobject_cast<QMainWindow*>(&window); main && main->centralWidget() == &content) {
    main->takeCentralWidget();
    area->setWidget(&content);
    main->setCentralWidget(area);
    return true;
  }
  QLayout* layout = window.layout();
  if (!layout || layout->indexOf(&content) < 0) return false;
  layout->replaceWidget(&content, area);
  area->setWidget(&content);
  return true;
}

void MoveInto(QWidget& window, const QRect& free, const QSize& extra) {
  QRect placed(window.geometry().topLeft(), window.size() + extra);
  placed.moveRight(std::min(placed.right(), free.right()));
  placed.moveBottom(std::min(placed.bottom(), free.bottom()));
  placed.moveLeft(std::max(placed.left(), free.left()));
  placed.moveTop(std::max(placed.top(), free.top()));
  if (placed.topLeft() != window.geometry().topLeft()) window.move(placed.topLeft());
}

}  // namespace

bool FitOnScreen(QWidget& window, QWidget& content) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return false;
  const QWidget* holder = content.parentWidget() ? content.parentWidget()->parentWidget() : nullptr;
  if (qobject_cast<const QScrollArea*>(holder)) return false;  // fitted before
  if (window.layout()) window.layout()->activate();
  const QRect free = screen->availableGeometry();
  const QSize extra = FrameExtra(window);
  const QSize around = window.size() - content.size();  // menu bar and the like
  const QSize room = free.size() - extra - around;
  const QSize need = content.size();
  if (need.width() <= room.width() && need.height() <= room.height()) return false;

  auto* area = new QScrollArea(&window);
  area->setObjectName(content.objectName() + QStringLiteral("_scroll"));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(false);
  const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
  bool vertical = need.height() > room.height();
  const bool horizontal = need.width() + (vertical ? bar : 0) > room.width();
  vertical = vertical || need.height() + (horizontal ? bar : 0) > room.height();
  area->setFixedSize(std::min(need.width() + (vertical ? bar : 0), room.width()),
                     std::min(need.height() + (horizontal ? bar : 0), room.height()));
  if (!PutInScrollArea(window, content, area)) {
    delete area;
    return false;
  }
  if (window.layout()) window.layout()->activate();
  window.adjustSize();
  MoveInto(window, free, extra);
  return true;
}

}  // namespace k58
