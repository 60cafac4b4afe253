#pragma once

#include <QApplication>
#include <QTest>

#include "../startup/SimRig.h"
#include "shell/AppContext.h"

namespace k58 {

// A session connected to the in-memory adapter, with recorded boxes and help,
// as the windows see it after start-up.
struct UiRig : ConnectedRig {
  explicit UiRig(sim::SimConfig config = Adapter(230400)) : ConnectedRig(std::move(config)) {}
  AppContext ctx{session, messages, help};
};

// Lets posted events (shows, closes, deferred deletes) run.
inline void Settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace k58
