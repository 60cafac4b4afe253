#include "dialogs/CommDat.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>

#include "settings/PortCommonLayout.h"
#include "settings/PortCommonSettings.h"

namespace k58 {

namespace {

// The hints lie over the right-hand column, above the i-number frame. Each
// is made as large as its text there, so that it never needs a scroll bar
// (the eleven lines from firmware 1.5 on outgrow their place): wider to the
// right, and up, within that area, which ends 2 pixels above the i-number
// frame.
void FitHint(QPlainTextEdit* hint, int areaBottom) {
  constexpr int kAreaTop = 8;
  QTextDocument* text = hint->document();
  const QFontMetrics metrics(text->defaultFont());
  const int margin = static_cast<int>(text->documentMargin());
  int widest = 0;
  for (const QString& line : hint->toPlainText().split(QLatin1Char('\n')))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  const int frame = 2 * hint->frameWidth() + 2 * margin + 4;
  const int width =
      std::min(std::max(hint->width(), widest + frame), kPortCommonClientWidth - hint->x() - 4);
  const int height =
      std::min(std::max(hint->height(), text->blockCount() * metrics.lineSpacing() + frame),
               areaBottom - kAreaTop);
  const int top = std::max(kAreaTop, std::min(hint->y(), areaBottom - height));
  hint->setGeometry(hint->x(), top, width, height);
  // Its whole text is in view: a scroll bar would only take room from it.
  hint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  hint->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

}  // namespace

CommDat::CommDat(AppContext& ctx, QWidget* parentWindow)
    : SettingsDialog(ctx, parentWindow, PortCommonForm()) {
  LoadPortCommonSettings(Context().session.image, Controls());
  const int areaBottom = Controls().Widget(kPortCommon.iNumberFrame)->y() - 2;
  for (std::string_view name :
       {kPortCommon.callerHint, kPortCommon.iNumberHint, kPortCommon.messageHint})
    FitHint(qobject_cast<QPlainTextEdit*>(Controls().Widget(name)), areaBottom);
  // Qt drops pointer movement over a control that does not track the mouse
  // before the control or its frames see it; only the application's filters
  // see all of it. Which control is under the pointer is worked out from the
  // position, so a disabled control counts as its container.
  ClientArea()->setMouseTracking(true);
  qApp->installEventFilter(this);
}

bool CommDat::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (event->type() == QEvent::MouseMove && widget && widget->window() == this) {
    QWidget* client = ClientArea();
    const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
    QWidget* under = client->childAt(client->mapFromGlobal(global.toPoint()));
    PortCommonPointerMoved(Controls().KeyOf(under), Context().session.image.RomVersion,
                           isActiveWindow(), Controls());
  }
  return SettingsDialog::eventFilter(watched, event);
}

bool CommDat::Write() {
  Session& session = Context().session;
  return WritePortCommonSettings(Controls(), session.image, session.link);
}

}  // namespace k58
