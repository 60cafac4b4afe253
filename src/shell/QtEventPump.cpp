#include "shell/QtEventPump.h"

#include <QCoreApplication>

namespace k58 {

void QtEventPump::RunPendingEvents() { QCoreApplication::processEvents(); }

}  // namespace k58
