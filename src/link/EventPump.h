#pragma once

namespace k58 {

// Lets pending user-interface events run once. The link calls it before every
// line or block it writes; a click or a close request can run there.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void RunPendingEvents() = 0;
  // Lets the windows paint and answer the window system (a desktop declares a
  // window that ignores it for a few seconds dead and offers to kill it), but
  // takes no user input: clicks and keys wait for RunPendingEvents. The link
  // calls it during every wait for the adapter.
  virtual void KeepResponsive() {}
};

// For command-line use, where there is no user interface.
class NoEventPump final : public EventPump {
 public:
  void RunPendingEvents() override {}
};

}  // namespace k58
