// The read-out over a real pseudo-terminal against the simulated adapter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ReadOutExpectations.h"
#include "image/ReadSettingsImage.h"
#include "sim/SimulatedAdapter.h"
#include "support/SimLine.h"

namespace k58 {
namespace {

using test::IsMarked;
using test::MarkedImage;

// Whether the image holds what an adapter of this configuration answers for
// `reg` (its factory setting).
::testing::AssertionResult HoldsAdapterValue(const SettingsImage& image,
                                             const sim::SimulatedAdapter& adapter,
                                             const std::string& reg) {
  // A missing value is reported as a failure of its own, so that a misspelt register is not
  // mistaken for a wrong entry.
  const auto value = adapter.Value(reg);
  if (!value) return ::testing::AssertionFailure() << "the adapter has no " << reg;
  bool same = false;
  switch (image.KindOf(reg)) {
    case EntryKind::Text:
      same = image.Text(reg) == *value;
      break;
    case EntryKind::Address: {
      // Splits at the first slash; without one the whole value is the address and the sub-address
      // is empty.
      const auto slash = value->find('/');
      const AddressValue expected =
          slash == std::string::npos
              ? AddressValue{*value, ""}
              : AddressValue{value->substr(0, slash), value->substr(slash + 1)};
      same = image.Address(reg) == expected;
      break;
    }
    case EntryKind::Digit:
      // A digit entry holds the first character of the answer as a number, while $N9 can have two
      // digits and is compared in full.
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
  // A failed ASSERT here leaves this helper but not the test that called it.
  void Connect(const sim::SimConfig& config) { ASSERT_TRUE(line.Connect(config)); }

  SimLine line;
  // Refers into line, which must therefore be declared first.
  AtLink& link = line.session.link;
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
  // Versions are chosen at the steps where the query list grows, 1.20 excepted, plus 2.00 to show
  // that nothing is added after 1.60.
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
    // Connects the same line anew in each pass. The transcript comparison below relies on it
    // holding just the queries of this pass.
    Connect(config);
    SettingsImage image = MarkedImage();

    ASSERT_TRUE(ReadSettingsImage(link, image));

    const auto expected = test::ExpectedQueries(vc.hundredths);
    EXPECT_EQ(line.server->Transcript(), expected);
    // The fixed numbers check the expected list itself: a line missing from both the read-out and
    // the list would pass the comparison above.
    EXPECT_EQ(line.server->Transcript().size(), vc.hundredths < 110 ? 109u : expected.size());
    if (vc.hundredths >= 160) {
      EXPECT_EQ(line.server->Transcript().size(), 132u);
    }
    // An exact float comparison: the version read from the text must be the very float that the
    // literal gives.
    EXPECT_EQ(image.RomVersion, vc.romVersion);
    EXPECT_EQ(image.Ati3, std::string("ROM Version V") + vc.version);

    // A second adapter with the same configuration supplies the factory values to compare with,
    // apart from the one that served the queries.
    const sim::SimulatedAdapter factory(config);
    test::ExpectFilledImage(image, vc.hundredths, [&](const std::string& reg) {
      return HoldsAdapterValue(image, factory, reg);
    });
  }
}

TEST_F(ReadOutPtyTest, ErrorOnFirstReceiverVolumeStopsTheReadOut) {
  sim::SimConfig config;
  sim::Fault error;
  // The seventh line sent, so there are entries both before and after the failure to look at.
  error.command = "AT&H1?";
  error.action = sim::Fault::Action::Error;
  config.faults.push_back(error);
  Connect(config);
  SettingsImage image = MarkedImage();

  EXPECT_FALSE(ReadSettingsImage(link, image));

  const std::vector<std::string> sent = {"ATI3",  "ATI4",  "AT$D2?", "AT$D3?",
                                         "AT$N0", "AT&D?", "AT&H1?"};
  EXPECT_EQ(line.server->Transcript(), sent);
  const sim::SimulatedAdapter factory(config);
  // The five answers after ATI3 and ATI4 and before the error... fill six registers, because AT$N0
  // carries $N5, $N6 and $N9 at once.
  for (const char* reg : {"$D2", "$D3", "$N5", "$N6", "$N9", "&D"}) {
    EXPECT_TRUE(HoldsAdapterValue(image, factory, reg));
  }
  for (const auto& def : SettingsImage::Entries()) {
    const std::string reg(def.reg);
    if (reg == "$D2" || reg == "$D3" || reg == "$N5" || reg == "$N6" || reg == "$N9" ||
        reg == "&D") {
      continue;
    }
    // The register whose query failed is among these: an ERROR must not store anything in it.
    EXPECT_TRUE(IsMarked(image, reg)) << reg;
  }
  // The version was stored from the ATI3 answer and stays although the read-out failed.
  EXPECT_EQ(image.RomVersion, 1.6f);
}

}  // namespace
}  // namespace k58
