// The read-out over a real pseudo-terminal against the simulated adapter.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ReadOutExpectations.h"
#include "image/ReadSettingsImage.h"
#include "link/AtLink.h"
#include "link/EventPump.h"
#include "link/SerialPort.h"
#include "platform/SystemClock.h"
#include "platform/TermiosDevice.h"
#include "sim/SimServer.h"
#include "sim/SimulatedAdapter.h"

namespace k58 {
namespace {

// The real time of day, so that the link's deadlines are real, but without the
// 50 ms pause before each line: 132 of them would cost seven seconds a run
// and are measured by bench_readout instead.
class UnpausedClock final : public Clock {
 public:
  double SecondsSinceMidnight() override { return real_.SecondsSinceMidnight(); }
  void Pause(int) override {}

 private:
  SystemClock real_;
};

SettingsImage MarkedImage() {
  SettingsImage image;
  for (const auto& def : SettingsImage::Entries()) {
    switch (def.kind) {
      case EntryKind::Text:
        image.Text(def.reg) = "old";
        break;
      case EntryKind::Address:
        image.Address(def.reg) = {"old", "old-sub"};
        break;
      default:
        image.Int(def.reg) = 777;
        break;
    }
  }
  return image;
}

bool IsMarked(const SettingsImage& image, std::string_view reg) {
  switch (image.KindOf(reg)) {
    case EntryKind::Text:
      return image.Text(reg) == "old";
    case EntryKind::Address:
      return image.Address(reg) == AddressValue{"old", "old-sub"};
    default:
      return image.Int(reg) == 777;
  }
}

// Whether the image holds what an adapter of this configuration answers for
// `reg` (its factory setting).
::testing::AssertionResult HoldsAdapterValue(const SettingsImage& image,
                                             const sim::SimulatedAdapter& adapter,
                                             const std::string& reg) {
  const auto value = adapter.Value(reg);
  if (!value) return ::testing::AssertionFailure() << "the adapter has no " << reg;
  bool same = false;
  switch (image.KindOf(reg)) {
    case EntryKind::Text:
      same = image.Text(reg) == *value;
      break;
    case EntryKind::Address: {
      const auto slash = value->find('/');
      const AddressValue expected =
          slash == std::string::npos
              ? AddressValue{*value, ""}
              : AddressValue{value->substr(0, slash), value->substr(slash + 1)};
      same = image.Address(reg) == expected;
      break;
    }
    case EntryKind::Digit:
      same = reg == "$N9" ? image.Int(reg) == std::stoi(*value)
                          : image.Int(reg) == (*value).at(0) - '0';
      break;
    default:
      same = image.Int(reg) == std::stoi(*value);
      break;
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << reg << " does not hold the adapter's \"" << *value << "\"";
}

class ReadOutPtyTest : public ::testing::Test {
 protected:
  void Connect(const sim::SimConfig& config) {
    port.ClosePort();
    server = std::make_unique<sim::SimServer>(config);
    ASSERT_TRUE(server->Start());
    ASSERT_TRUE(device.Open(server->SlavePath()));
    ASSERT_TRUE(port.PreparePort());
    ASSERT_TRUE(port.SetPortSpeed(config.baud));
    link.EchoOn = config.echo;
    link.VerboseCodes = config.verboseCodes;
  }
  void TearDown() override { port.ClosePort(); }

  std::unique_ptr<sim::SimServer> server;
  TermiosDevice device;
  UnpausedClock clock;
  NoEventPump events;
  SerialPort port{device, clock, events};
  AtLink link{port};
};

struct VersionCase {
  const char* version;
  int hundredths;
  float romVersion;
  bool echo;
  bool verbose;
};

// Each version once, the four framings spread over them.
TEST_F(ReadOutPtyTest, EachFirmwareGetsItsExactQuerySequence) {
  const VersionCase cases[] = {
      {"1.00", 100, 1.0f, true, true},  {"1.10", 110, 1.1f, false, false},
      {"1.30", 130, 1.3f, true, false}, {"1.40", 140, 1.4f, false, true},
      {"1.50", 150, 1.5f, true, true},  {"1.60", 160, 1.6f, false, false},
      {"2.00", 200, 2.0f, true, false},
  };
  for (const VersionCase& vc : cases) {
    SCOPED_TRACE(testing::Message()
                 << "V" << vc.version << " echo " << vc.echo << " words " << vc.verbose);
    sim::SimConfig config;
    config.version = vc.version;
    config.echo = vc.echo;
    config.verboseCodes = vc.verbose;
    Connect(config);
    SettingsImage image = MarkedImage();

    ASSERT_TRUE(ReadSettingsImage(link, image));

    const auto expected = test::ExpectedQueries(vc.hundredths);
    EXPECT_EQ(server->Transcript(), expected);
    EXPECT_EQ(server->Transcript().size(), vc.hundredths < 110 ? 109u : expected.size());
    if (vc.hundredths >= 160) {
      EXPECT_EQ(server->Transcript().size(), 132u);
    }
    EXPECT_EQ(image.RomVersion, vc.romVersion);
    EXPECT_EQ(image.Ati3, std::string("ROM Version V") + vc.version);

    const sim::SimulatedAdapter factory(config);
    std::set<std::string> gatedOff;
    for (const auto& g : test::GatedRegisters()) {
      if (vc.hundredths >= g.sinceHundredths) continue;
      gatedOff.insert(g.reg);
      if (g.minusOne) {
        EXPECT_EQ(image.Int(g.reg), -1) << g.reg;
      } else {
        EXPECT_TRUE(IsMarked(image, g.reg)) << g.reg << " was not left as it was";
      }
    }
    for (const auto& def : SettingsImage::Entries()) {
      const std::string reg(def.reg);
      if (!gatedOff.count(reg)) {
        EXPECT_TRUE(HoldsAdapterValue(image, factory, reg));
      }
    }
  }
}

TEST_F(ReadOutPtyTest, ErrorOnFirstReceiverVolumeStopsTheReadOut) {
  sim::SimConfig config;
  sim::Fault error;
  error.command = "AT&H1?";
  error.action = sim::Fault::Action::Error;
  config.faults.push_back(error);
  Connect(config);
  SettingsImage image = MarkedImage();

  EXPECT_FALSE(ReadSettingsImage(link, image));

  const std::vector<std::string> sent = {"ATI3",  "ATI4",  "AT$D2?", "AT$D3?",
                                         "AT$N0", "AT&D?", "AT&H1?"};
  EXPECT_EQ(server->Transcript(), sent);
  const sim::SimulatedAdapter factory(config);
  for (const char* reg : {"$D2", "$D3", "$N5", "$N6", "$N9", "&D"}) {
    EXPECT_TRUE(HoldsAdapterValue(image, factory, reg));
  }
  for (const auto& def : SettingsImage::Entries()) {
    const std::string reg(def.reg);
    if (reg == "$D2" || reg == "$D3" || reg == "$N5" || reg == "$N6" || reg == "$N9" ||
        reg == "&D") {
      continue;
    }
    EXPECT_TRUE(IsMarked(image, reg)) << reg;
  }
  EXPECT_EQ(image.RomVersion, 1.6f);
}

}  // namespace
}  // namespace k58
