#pragma once

#include "link/Clock.h"

namespace k58 {

// A time of day that moves only when the code under test pauses or waits, or
// when the test moves it. Wraps at midnight like the real one. Its steady time
// is Elapsed; its calendar starts on the first of March 2025.
//
// A wait on a real descriptor (a socket, a pty) is real until the descriptor
// is ready, and then counts the real time it took; one that stays quiet for
// a moment is taken as quiet to its end, and the clock moves by the whole
// wait. So a deadline that passes costs a fraction of it, while a peer that
// answers is still heard.
class VirtualClock : public k58::Clock {
 public:
  static constexpr double kDay = 86400.0;

  explicit VirtualClock(double startSecondsSinceMidnight = 10 * 3600.0);

  double SecondsSinceMidnight() override;
  void Pause(int milliseconds) override;
  std::time_t CalendarNow() override;
  SteadyTime SteadyNow() override;
  void PauseFor(std::chrono::microseconds pause) override;
  int WaitFor(int descriptor, short events, int milliseconds) override;

  void Advance(double seconds);
  // Jumps to a time of day; the time already run (Elapsed) is kept.
  void Set(double secondsSinceMidnight);

  // Virtual seconds run since construction; never wraps, never goes back.
  double Elapsed() const { return elapsed_; }
  int PauseCount() const { return pauses_; }
  int PausedMilliseconds() const { return pausedMs_; }

 private:
  // Far above how long a peer on loopback or a pty takes to answer, even on
  // a loaded machine under the sanitizers: a scripted server's thread was
  // seen to take over 250 ms to be scheduled while a whole suite ran.
  static constexpr int kQuietMs = 1500;

  double offset_;
  double elapsed_ = 0.0;
  int pauses_ = 0;
  int pausedMs_ = 0;
};

}  // namespace k58

// The doubles are used from many test files; keep their names short there.
using k58::VirtualClock;
