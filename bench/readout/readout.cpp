// Wall time of the whole read-out against the simulated adapter over a pty at
// 230400 bit/s, next to its lower bound: the 50 ms pause before every query
// plus the line time of every byte both ways (10 bits a byte: start, 8 data,
// stop). A pty does not pace bytes, so the measured time can come close to the
// pauses alone; what is left over is the program's and the system's own cost.
#include <chrono>
#include <cstdio>
#include <string>

#include "CountingDevice.h"
#include "image/ReadSettingsImage.h"
#include "link/AtLink.h"
#include "link/EventPump.h"
#include "link/SerialPort.h"
#include "platform/SystemClock.h"
#include "platform/TermiosDevice.h"
#include "sim/SimServer.h"

namespace {

constexpr int kBaud = 230400;
constexpr int kRunsPerFraming = 2;

struct Framing {
  const char* name;
  bool echo;
  bool verbose;
};

}  // namespace

int main() {
  const Framing framings[] = {{"echo, word codes", true, true},
                              {"echo, digit codes", true, false},
                              {"no echo, word codes", false, true},
                              {"no echo, digit codes", false, false}};
  std::printf("read-out at %d bit/s, firmware 1.60, %d runs per framing\n", kBaud, kRunsPerFraming);
  std::printf("%-22s %7s %9s %9s %10s %10s %6s %12s\n", "framing", "queries", "bytes out",
              "bytes in", "wall [ms]", "bound [ms]", "ratio", "beyond pauses");
  bool allOk = true;
  for (const Framing& f : framings) {
    for (int run = 0; run < kRunsPerFraming; ++run) {
      k58::sim::SimConfig config;
      config.baud = kBaud;
      config.echo = f.echo;
      config.verboseCodes = f.verbose;
      k58::sim::SimServer server(config);
      k58::TermiosDevice termios;
      k58::bench::CountingDevice device(termios);
      k58::SystemClock clock;
      k58::NoEventPump events;
      k58::SerialPort port(device, clock, events);
      k58::AtLink link(port);
      link.EchoOn = f.echo;
      link.VerboseCodes = f.verbose;
      if (!server.Start() || !device.Open(server.SlavePath()) || !port.PreparePort() ||
          !port.SetPortSpeed(kBaud)) {
        std::fprintf(stderr, "no pty to the simulated adapter\n");
        return 2;
      }
      k58::SettingsImage image;
      const auto start = std::chrono::steady_clock::now();
      const bool ok = k58::ReadSettingsImage(link, image);
      const auto stop = std::chrono::steady_clock::now();
      allOk = allOk && ok;

      const std::size_t queries = server.Transcript().size();
      const double wallMs = std::chrono::duration<double, std::milli>(stop - start).count();
      const double lineMs = (device.sent + device.received) * 10.0 * 1000.0 / kBaud;
      const double boundMs = queries * 50.0 + lineMs;
      std::printf("%-22s %7zu %9zu %9zu %10.1f %10.1f %6.3f %9.1f ms%s\n", f.name, queries,
                  device.sent, device.received, wallMs, boundMs, wallMs / boundMs,
                  wallMs - queries * 50.0, ok ? "" : "  FAILED");
      port.ClosePort();
    }
  }
  return allOk ? 0 : 1;
}
