// Wall time of "k58ta backup" through Debian's ser2net on loopback (RFC 2217)
// against the same over the simulated adapter's pty directly, as a ratio; the
// goal is 1.10 at most. Real clock: the 50 ms pause before every line and the
// silences count, as they do for a person running the command.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "platform/PortDevice.h"
#include "platform/SystemClock.h"
#include "sim/SimServer.h"
#include "support/Ser2net.h"

namespace {

constexpr int kRuns = 3;

// One k58ta backup of the adapter at device; its wall time in ms, or a
// negative number when it failed.
double Backup(const std::string& device, const std::string& file) {
  k58::PortDevice line;
  k58::SystemClock clock;
  std::ostringstream out;
  std::ostringstream err;
  k58::cli::CliSystem system{line, clock, out, err};
  system.comPortFile = "/nonexistent/COMPORT.DAT";
  const auto start = std::chrono::steady_clock::now();
  const int code = k58::cli::RunCli({"--device", device, "backup", file}, system);
  const auto stop = std::chrono::steady_clock::now();
  if (code != 0) {
    std::fprintf(stderr, "k58ta backup on %s failed: %s", device.c_str(), err.str().c_str());
    return -1.0;
  }
  return std::chrono::duration<double, std::milli>(stop - start).count();
}

}  // namespace

int main() {
  if (k58::test::Ser2net::Program().empty()) {
    std::fprintf(stderr, "ser2net is not installed (scripts/deps.sh installs it)\n");
    return 2;
  }
  k58::sim::SimServer adapter{k58::sim::SimConfig{}};
  k58::test::Ser2net server;
  if (!adapter.Start() || !server.Start(adapter.SlavePath())) {
    std::fprintf(stderr, "no simulated adapter behind ser2net\n");
    return 2;
  }
  const std::string file =
      (std::filesystem::temp_directory_path() / "k58-bench-network.json").string();
  std::printf("k58ta backup, %d runs each: over the pty, through ser2net (%s)\n", kRuns,
              server.Address().c_str());
  std::printf("%4s %12s %16s %7s\n", "run", "pty [ms]", "network [ms]", "ratio");
  double ptyTotal = 0.0;
  double netTotal = 0.0;
  for (int run = 1; run <= kRuns; ++run) {
    const double pty = Backup(adapter.SlavePath(), file);
    const double net = Backup(server.Address(), file);
    if (pty < 0 || net < 0) return 1;
    ptyTotal += pty;
    netTotal += net;
    std::printf("%4d %12.1f %16.1f %7.3f\n", run, pty, net, net / pty);
  }
  std::filesystem::remove(file);
  const double ratio = netTotal / ptyTotal;
  std::printf("all  %12.1f %16.1f %7.3f  (goal: at most 1.10)%s\n", ptyTotal, netTotal, ratio,
              ratio <= 1.10 ? "" : "  ABOVE THE GOAL");
  return 0;
}
