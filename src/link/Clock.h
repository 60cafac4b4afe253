#pragma once

namespace k58 {

// Time of day and pauses. The link counts its deadlines in whole seconds of the
// time of day; tests substitute a clock that advances only when the code waits.
class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since local midnight, with the fraction.
  virtual double SecondsSinceMidnight() = 0;
  virtual void Pause(int milliseconds) = 0;
};

}  // namespace k58
