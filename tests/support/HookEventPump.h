#pragma once

#include <functional>

#include "link/EventPump.h"

namespace k58 {

// Stands for the user-interface event loop: a test plays a user action (a
// click, a close request) in the hook, at the nth pass.
class HookEventPump : public k58::EventPump {
 public:
  // Gets the number of the pass, counted from 1.
  std::function<void(int call)> hook;

  void RunPendingEvents() override {
    ++calls_;
    if (hook) hook(calls_);
  }
  int Calls() const { return calls_; }

  // Called when the link keeps the windows responsive during a wait.
  std::function<void()> responsive;
  void KeepResponsive() override {
    ++responsiveCalls_;
    if (responsive) responsive();
  }
  int ResponsiveCalls() const { return responsiveCalls_; }

 private:
  int calls_ = 0;
  int responsiveCalls_ = 0;
};

}  // namespace k58

using k58::HookEventPump;
