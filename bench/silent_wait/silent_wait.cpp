// How much processor time the program burns while it waits for an adapter
// that says nothing: one ReadResponse on a silent pty, which gives up after
// the 10-second limit. The wait must sleep, so the share must stay small.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "link/AtLink.h"
#include "link/EventPump.h"
#include "link/SerialPort.h"
#include "platform/SystemClock.h"
#include "platform/TermiosDevice.h"

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
  constexpr double kLimitPercent = 2.0;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("no pseudo-terminal");
    return 2;
  }
  k58::TermiosDevice device;
  k58::SystemClock clock;
  k58::NoEventPump events;
  k58::SerialPort port(device, clock, events);
  if (!device.Open(ptsname(master)) || !port.PreparePort() || !port.SetPortSpeed(230400)) {
    std::fprintf(stderr, "cannot prepare %s\n", ptsname(master));
    return 2;
  }
  k58::AtLink link(port);

  const double cpuBefore = CpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  std::string answer;
  const bool answered = link.ReadResponse(answer);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  const double cpu = CpuSeconds() - cpuBefore;
  close(master);

  const double percent = 100.0 * cpu / wall;
  std::printf("silent ReadResponse: %s after %.3f s wall, %.4f s CPU = %.3f %% (limit %.1f %%)\n",
              answered ? "answered" : "gave up", wall, cpu, percent, kLimitPercent);
  if (answered || wall < 10.0) {
    std::printf("unexpected: the line was not silent for the whole limit\n");
    return 1;
  }
  return percent < kLimitPercent ? 0 : 1;
}
