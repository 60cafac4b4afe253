/*
 * Keeps time as one running count of seconds that pauses, waits and the test push forward. Time of
 * day and calendar add an offset to that count, while steady time reads it bare, so setting the
 * time of day leaves running deadlines alone.
 */
#include "support/VirtualClock.h"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace k58 {

VirtualClock::VirtualClock(double startSecondsSinceMidnight) : offset_(startSecondsSinceMidnight) {}

double VirtualClock::SecondsSinceMidnight() {
  double t = std::fmod(offset_ + elapsed_, kDay);
  // fmod keeps the sign of its first operand, so a start of -10 would give -10; adding a day makes
  // it 86390.
  return t < 0 ? t + kDay : t;
}

void VirtualClock::Pause(int milliseconds) {
  ++pauses_;
  if (milliseconds > 0) {
    pausedMs_ += milliseconds;
    elapsed_ += milliseconds / 1000.0;
  }
}

Clock::SteadyTime VirtualClock::SteadyNow() {
  return SteadyTime(
      std::chrono::duration_cast<SteadyTime::duration>(std::chrono::duration<double>(elapsed_)));
}

void VirtualClock::PauseFor(std::chrono::microseconds pause) { Advance(pause.count() / 1e6); }

int VirtualClock::WaitFor(int descriptor, short events, int milliseconds) {
  const int wait = std::max(milliseconds, 0);
  pollfd p{descriptor, events, 0};
  const auto start = std::chrono::steady_clock::now();
  // A quiet wait of 10000 ms sleeps 1500 ms here and moves the clock by 10 s.
  const int r = ::poll(&p, 1, std::min(wait, kQuietMs));
  if (r == 0) {
    Advance(wait / 1000.0);
    return 0;
  }
  Advance(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return r > 0 ? p.revents : r;
}

std::time_t VirtualClock::CalendarNow() {
  std::tm day{};
  day.tm_year = 2025 - 1900;
  day.tm_mon = 2;
  day.tm_mday = 1;
  day.tm_isdst = -1;
  return std::mktime(&day) + static_cast<std::time_t>(std::floor(offset_ + elapsed_));
}

void VirtualClock::Advance(double seconds) {
  if (seconds > 0) elapsed_ += seconds;
}

// With 50 s elapsed, Set(36000) stores 35950, and the sum reads 36000.
void VirtualClock::Set(double secondsSinceMidnight) { offset_ = secondsSinceMidnight - elapsed_; }

}  // namespace k58
