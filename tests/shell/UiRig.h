#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "../startup/SimRig.h"
#include "shell/AppContext.h"
#include "support/TempBackups.h"

namespace k58 {

// A session connected to the in-memory adapter, with recorded boxes and help,
// as the windows see it after start-up.
struct UiRig : ConnectedRig {
  explicit UiRig(sim::SimConfig config = Adapter(230400)) : ConnectedRig(std::move(config)) {}
  TempBackups kept;
  AppContext ctx{session, messages, help, kept.backups};
};

// Lets posted events (shows, closes, deferred deletes) run.
inline void Settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The visible top-level window of that name, if any.
inline QWidget* VisibleWindow(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
  return nullptr;
}

// Plays `act` on the window of that name as soon as it is on screen (a modal
// window's own event loop runs it), for as long as the object lives.
class WhenShown {
 public:
  WhenShown(const char* name, std::function<void(QWidget*)> act) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this, name, act = std::move(act)] {
      if (QWidget* w = VisibleWindow(name)) {
        timer_.stop();
        act(w);
      }
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

// A real click on a window's button; without the button the window is closed,
// so a modal one does not hang the test.
inline void ClickButton(QWidget* window, const char* button) {
  auto* b = window->findChild<QPushButton*>(QLatin1String(button));
  if (!b) {
    ADD_FAILURE() << "no button " << button;
    window->close();
    return;
  }
  QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace k58
