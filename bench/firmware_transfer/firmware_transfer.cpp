// Wall time of a 256 KiB firmware transfer to the simulated adapter over a pty
// at 230400 bit/s, next to its floor: the 50 ms pause before every block plus
// the line time of every byte (10 bits a byte). Measured from the end of the
// adapter's 15-second wait (skipped here, it is fixed) to its confirmation,
// less the silence the adapter itself waits before confirming. A pty does not
// pace bytes, so the time can come close to the pauses alone.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "image/Messages.h"
#include "image/Session.h"
#include "link/EventPump.h"
#include "platform/SystemClock.h"
#include "platform/TermiosDevice.h"
#include "sim/SimServer.h"
#include "firmware/FirmwareTransfer.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kBaud = 230400;
constexpr std::size_t kImageSize = 256 * 1024;
constexpr int kAdapterQuietMs = 300;
constexpr int kRuns = 2;

// The real clock, except that pauses between the start of the file reading
// and the first block (the 15-second wait) pass at once.
class SkipWaitClock final : public k58::SystemClock {
 public:
  double SecondsSinceMidnight() override {
    return k58::SystemClock::SecondsSinceMidnight() + skipped_;
  }
  void Pause(int ms) override {
    if (skipping)
      skipped_ += ms / 1000.0;
    else
      k58::SystemClock::Pause(ms);
  }
  bool skipping = false;

 private:
  double skipped_ = 0.0;
};

class TimingView final : public k58::TransferView {
 public:
  explicit TimingView(SkipWaitClock& clock) : clock_(clock) {}
  void ShowStatus(const std::string&, bool percentVisible) override {
    clock_.skipping = !percentVisible;
    if (percentVisible) sendingFrom = Steady::now();
  }
  void ShowPercent(const std::string&) override { ++blocks; }
  Steady::time_point sendingFrom{};
  int blocks = 0;

 private:
  SkipWaitClock& clock_;
};

class PrintedMessages final : public k58::Messages {
 public:
  void Show(k58::StandardBox box, int port) override {
    std::fprintf(stderr, "%s\n", k58::StandardBoxText(box, port).c_str());
  }
  k58::Answer Ask(const std::string&, const std::string&, k58::Buttons) override {
    return k58::Answer::Cancel;
  }
  void Inform(const std::string&, const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
};

}  // namespace

int main() {
  const std::string path =
      (std::filesystem::temp_directory_path() / "k58-bench-firmware.bin").string();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t i = 0; i < kImageSize; ++i) out.put(static_cast<char>((i * 131) % 251));
  }
  std::printf("firmware transfer of %zu bytes at %d bit/s, %d runs\n", kImageSize, kBaud, kRuns);
  std::printf("%6s %9s %10s %10s %6s %14s\n", "blocks", "wall [ms]", "floor [ms]", "pauses",
              "ratio", "beyond pauses");
  bool allOk = true;
  for (int run = 0; run < kRuns; ++run) {
    k58::sim::SimConfig config;
    config.baud = kBaud;
    config.downloadQuietMs = kAdapterQuietMs;
    k58::sim::SimServer server(config);
    k58::TermiosDevice device;
    SkipWaitClock clock;
    k58::NoEventPump events;
    k58::Session session(device, clock, events);
    session.link.EchoOn = config.echo;
    session.link.VerboseCodes = config.verboseCodes;
    session.AdapterMode = k58::kNormal;
    if (!server.Start() || !device.Open(server.SlavePath()) || !session.port.PreparePort() ||
        !session.port.SetPortSpeed(kBaud)) {
      std::fprintf(stderr, "no pty to the simulated adapter\n");
      return 2;
    }
    PrintedMessages messages;
    TimingView view(clock);
    const bool ok = k58::RunFirmwareTransfer(session, messages, path, view);
    const auto stop = Steady::now();
    allOk = allOk && ok;

    const double wallMs =
        std::chrono::duration<double, std::milli>(stop - view.sendingFrom).count() -
        kAdapterQuietMs;
    const double pausesMs = view.blocks * 50.0;
    const double lineMs = (kImageSize + 6) * 10.0 * 1000.0 / kBaud;
    const double floorMs = pausesMs + lineMs;
    std::printf("%6d %9.1f %10.1f %10.1f %6.3f %11.1f ms%s\n", view.blocks, wallMs, floorMs,
                pausesMs, wallMs / floorMs, wallMs - pausesMs, ok ? "" : "  FAILED");
    session.port.ClosePort();
  }
  std::filesystem::remove(path);
  return allOk ? 0 : 1;
}
