/*
 * Gives the local time of day as seconds with a fraction, and sleeps for whole milliseconds.
 */
#include "platform/SystemClock.h"

#include <cerrno>
#include <ctime>

namespace k58 {

double SystemClock::SecondsSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

void SystemClock::Pause(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // nanosleep leaves the unslept rest in left, so a signal does not shorten the pause.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace k58
