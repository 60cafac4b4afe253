// Wall time of a restore (every settings dialog's writer rows, as k58ta
// restore sends them) against the simulated adapter over a pty at 230400
// bit/s, next to its floor: the 50 ms pause before every command plus the
// line time of every byte both ways (10 bits a byte). The backup is the
// adapter's own settings, so every run sends the same lines.
#include "settings/Restore.h"

#include <chrono>
#include <cstdio>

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
constexpr int kRuns = 3;

struct Case {
  const char* version;
  bool echo;
  bool verbose;
};

}  // namespace

int main() {
  const Case cases[] = {{"1.60", true, true}, {"1.60", false, false}, {"1.00", true, true}};
  std::printf("restore at %d bit/s, %d runs each\n", kBaud, kRuns);
  std::printf("%-8s %-22s %8s %9s %9s %10s %10s %6s %13s\n", "firmware", "framing", "commands",
              "bytes out", "bytes in", "wall [ms]", "floor [ms]", "ratio", "beyond floor");
  bool allOk = true;
  for (const Case& c : cases) {
    for (int run = 0; run < kRuns; ++run) {
      k58::sim::SimConfig config;
      config.version = c.version;
      config.echo = c.echo;
      config.verboseCodes = c.verbose;
      k58::sim::SimServer server(config);
      k58::TermiosDevice termios;
      k58::bench::CountingDevice device(termios);
      k58::SystemClock clock;
      k58::NoEventPump events;
      k58::SerialPort port(device, clock, events);
      k58::AtLink link(port);
      link.EchoOn = c.echo;
      link.VerboseCodes = c.verbose;
      k58::SettingsImage target;
      if (!server.Start() || !device.Open(server.SlavePath()) || !port.PreparePort() ||
          !port.SetPortSpeed(kBaud) || !k58::ReadSettingsImage(link, target)) {
        std::fprintf(stderr, "no simulated adapter to restore onto\n");
        return 2;
      }
      server.ClearTranscript();
      device.sent = device.received = 0;

      const auto start = std::chrono::steady_clock::now();
      const bool ok = k58::Restore(target, target, link).ok;
      const auto stop = std::chrono::steady_clock::now();
      allOk = allOk && ok;

      const std::size_t commands = server.Transcript().size();
      const double wallMs = std::chrono::duration<double, std::milli>(stop - start).count();
      const double lineMs = (device.sent + device.received) * 10.0 * 1000.0 / kBaud;
      const double floorMs = commands * 50.0 + lineMs;
      std::printf("%-8s %-22s %8zu %9zu %9zu %10.1f %10.1f %6.3f %10.1f ms%s\n", c.version,
                  c.echo ? (c.verbose ? "echo, word codes" : "echo, digit codes")
                         : (c.verbose ? "no echo, word codes" : "no echo, digit codes"),
                  commands, device.sent, device.received, wallMs, floorMs, wallMs / floorMs,
                  wallMs - floorMs, ok ? "" : "  FAILED");
      port.ClosePort();
    }
  }
  return allOk ? 0 : 1;
}
