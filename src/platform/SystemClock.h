#pragma once

#include "link/Clock.h"

namespace k58 {

// The local time of day, the steady clock and real pauses and waits.
class SystemClock : public Clock {
 public:
  double SecondsSinceMidnight() override;
  void Pause(int milliseconds) override;
  std::time_t CalendarNow() override;
  SteadyTime SteadyNow() override;
  void PauseFor(std::chrono::microseconds pause) override;
  int WaitFor(int descriptor, short events, int milliseconds) override;

  // The one a device uses when it is given none.
  static SystemClock& Shared();
};

}  // namespace k58
