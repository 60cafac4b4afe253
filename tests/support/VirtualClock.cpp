/*
 * Derives the time of day from offset_ plus elapsed_, so Set can move the first without touching
 * the second.
 */
#include "support/VirtualClock.h"

#include <cmath>

namespace k58 {

VirtualClock::VirtualClock(double startSecondsSinceMidnight) : offset_(startSecondsSinceMidnight) {}

double VirtualClock::SecondsSinceMidnight() {
  double t = std::fmod(offset_ + elapsed_, kDay);
  // fmod keeps the sign: a sum of -3600 becomes 82800 here.
  return t < 0 ? t + kDay : t;
}

void VirtualClock::Pause(int milliseconds) {
  ++pauses_;
  if (milliseconds > 0) {
    pausedMs_ += milliseconds;
    elapsed_ += milliseconds / 1000.0;
  }
}

void VirtualClock::Advance(double seconds) {
  if (seconds > 0) elapsed_ += seconds;
}

void VirtualClock::Set(double secondsSinceMidnight) { offset_ = secondsSinceMidnight - elapsed_; }

}  // namespace k58
