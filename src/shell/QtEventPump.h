#pragma once

#include "link/EventPump.h"

namespace k58 {

// Lets the windows repaint and take clicks once, between two lines the link writes.
class QtEventPump final : public EventPump {
 public:
  void RunPendingEvents() override;
  void KeepResponsive() override;
};

}  // namespace k58
