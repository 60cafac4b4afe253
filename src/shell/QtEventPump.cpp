/*
 * Lets Qt handle waiting events, with user input or, for KeepResponsive, without it.
 */
#include "shell/QtEventPump.h"

#include <QCoreApplication>

namespace k58 {

void QtEventPump::RunPendingEvents() { QCoreApplication::processEvents(); }

void QtEventPump::KeepResponsive() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace k58
