#include "dialogs/CommDat.h"

#include <QApplication>
#include <QMouseEvent>

#include "settings/PortCommonSettings.h"

namespace k58 {

CommDat::CommDat(AppContext& ctx, QWidget* parentWindow)
    : SettingsDialog(ctx, parentWindow, PortCommonForm()) {
  LoadPortCommonSettings(Context().session.image, Controls());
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
