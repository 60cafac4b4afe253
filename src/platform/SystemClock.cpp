/*
 * Answers the Clock interface with the system's own clocks, sleeps and poll.
 */
#include "platform/SystemClock.h"

#include <poll.h>

#include <cerrno>
#include <ctime>
#include <thread>

namespace k58 {

double SystemClock::SecondsSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // 01:30:00.5 local time gives 5400.5; falls back to 0 at midnight.
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

void SystemClock::Pause(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // A signal ends nanosleep early with the rest in left, so only that is slept next.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

std::time_t SystemClock::CalendarNow() { return std::time(nullptr); }

Clock::SteadyTime SystemClock::SteadyNow() { return std::chrono::steady_clock::now(); }

void SystemClock::PauseFor(std::chrono::microseconds pause) { std::this_thread::sleep_for(pause); }

int SystemClock::WaitFor(int descriptor, short events, int milliseconds) {
  pollfd p{descriptor, events, 0};
  // poll takes a negative timeout as endless, so it becomes 0.
  const int r = ::poll(&p, 1, std::max(milliseconds, 0));
  // Event bits when ready, 0 on timeout, -1 with errno set on failure.
  return r > 0 ? p.revents : r;
}

SystemClock& SystemClock::Shared() {
  // Stateless, so one serves every thread.
  static SystemClock clock;
  return clock;
}

}  // namespace k58
