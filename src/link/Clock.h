#pragma once

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>

namespace k58 {

// Time of day and pauses. The link counts its deadlines in whole seconds of the
// time of day; tests substitute a clock that advances only when the code waits.
//
// The devices under the link keep their own, shorter deadlines (a connect, a
// server's answer, a write's time-out) on the same clock: a steady time, short
// pauses and waits on a descriptor.
class Clock {
 public:
  using SteadyTime = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  // Seconds since local midnight, with the fraction.
  virtual double SecondsSinceMidnight() = 0;
  virtual void Pause(int milliseconds) = 0;
  // The calendar time, for what is dated (a trace's start).
  virtual std::time_t CalendarNow() = 0;

  // A time that never jumps or wraps, for deadlines.
  virtual SteadyTime SteadyNow() = 0;
  virtual void PauseFor(std::chrono::microseconds pause) = 0;
  // Sleeps in poll() until the descriptor has one of events or milliseconds
  // pass: poll's revents, 0 when the time passed, -1 with errno on failure.
  virtual int WaitFor(int descriptor, short events, int milliseconds) = 0;

  // Whole milliseconds from now until deadline; 0 once it has passed.
  int MillisecondsUntil(SteadyTime deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyNow()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
  }
  SteadyTime After(int milliseconds) {
    return SteadyNow() + std::chrono::milliseconds(std::max(milliseconds, 0));
  }
};

}  // namespace k58
