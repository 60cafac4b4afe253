#pragma once

namespace k58 {

// Lets pending user-interface events run once. The link calls it before every
// line or block it writes; a click or a close request can run there.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void RunPendingEvents() = 0;
};

// For command-line use, where there is no user interface.
class NoEventPump final : public EventPump {
 public:
  void RunPendingEvents() override {}
};

}  // namespace k58
