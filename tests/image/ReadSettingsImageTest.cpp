/*
 * Runs ReadSettingsImage end to end against a simulated adapter on virtual time, and checks both
 * sides of the exchange: the query lines that went out and what the image holds afterwards. A line
 * travels from the AtLink through the SerialPort to the ScriptedDevice, whose responder passes it
 * to a FakeAdapter and sends back its framed answer. Each pass prepares the adapter, calls Connect
 * and then reads; tests that loop also close the device and clear its record first, because one
 * fixture serves all their passes. Where untouched entries matter, the image starts out marked
 * rather than zeroed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "FakeAdapter.h"
#include "ReadOutExpectations.h"
#include "image/ReadSettingsImage.h"
#include "support/HookEventPump.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

using test::FakeAdapter;
using test::IsMarked;
using test::MarkedImage;

// Whether `reg` holds what the adapter answered for it.
::testing::AssertionResult HoldsAnswer(const SettingsImage& image, const FakeAdapter& adapter,
                                       const std::string& reg) {
  bool same = false;
  // The image's own kind for the register picks the accessor: text is compared with the raw
  // answer, addresses and numbers with the value the adapter expects after conversion.
  switch (image.KindOf(reg)) {
    case EntryKind::Text:
      same = image.Text(reg) == adapter.values.at(reg);
      break;
    case EntryKind::Address:
      same = image.Address(reg) == adapter.ExpectedAddress(reg);
      break;
    default:
      same = image.Int(reg) == adapter.ExpectedInt(reg);
      break;
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << reg << " does not hold the adapter's value " << adapter.values.at(reg);
}

class ReadSettingsImageTest : public ::testing::Test {
 protected:
  // The link's flags are set to the framing the adapter answers in. If the two differed, even a
  // good answer would be judged unexpected and the read-out would stop.
  void Connect(const FakeAdapter& adapter) {
    ASSERT_TRUE(device.Open("/dev/scripted"));
    link.EchoOn = adapter.echo;
    link.VerboseCodes = adapter.verbose;
    // The responder keeps a reference, so the adapter must outlive every line sent through the
    // device. Changes made to its tables after Connect still take effect.
    device.responder = [&adapter](const std::string& line) { return adapter.Answer(line); };
  }

  // The order of declaration matters: each member is constructed from ones above it, and
  // destruction runs in reverse, so the link and the port go before the device and clock they were
  // given.
  VirtualClock clock;
  ScriptedDevice device{clock};
  HookEventPump events;
  SerialPort port{device, clock, events};
  AtLink link{port};
};

struct VersionCase {
  const char* version;
  // Compared for exact equality with the version the read-out stored, so it has to be the same
  // float, not merely a close one.
  float romVersion;
  // Lines in the whole exchange, the identification lines and AT$N0 included.
  std::size_t queries;
};

struct FramingCase {
  bool echo;
  bool verbose;
};

// The growth from row to row is what each firmware adds: 1.10 brings three queries (109 to 112),
// 1.20 nine more. 2.00 has the same 132 as 1.60, which covers a version above the last gate.
constexpr VersionCase kVersions[] = {
    {"1.00", 1.0f, 109}, {"1.10", 1.1f, 112}, {"1.20", 1.2f, 121}, {"1.30", 1.3f, 127},
    {"1.40", 1.4f, 128}, {"1.50", 1.5f, 130}, {"1.60", 1.6f, 132}, {"2.00", 2.0f, 132},
};
constexpr FramingCase kFramings[] = {{true, true}, {true, false}, {false, true}, {false, false}};

// Every version in every framing: the exact query lines, and every entry
// holding the adapter's value, -1, or what it held before.
TEST_F(ReadSettingsImageTest, ReadsEveryEntryWithTheQueriesTheFirmwareHas) {
  for (const VersionCase& vc : kVersions) {
    for (const FramingCase& fc : kFramings) {
      SCOPED_TRACE(testing::Message()
                   << "V" << vc.version << " echo " << fc.echo << " words " << fc.verbose);
      FakeAdapter adapter(vc.version, fc.echo, fc.verbose);
      // Without a cleared record, Lines() would still hold the queries of the previous pass and
      // the exact comparison below would fail.
      device.Close();
      device.ClearRecord();
      Connect(adapter);
      SettingsImage image = MarkedImage();

      ASSERT_TRUE(ReadSettingsImage(link, image));

      const auto expected = test::ExpectedQueries(adapter.versionHundredths);
      EXPECT_EQ(device.Lines(), expected);
      // The count is written down separately in kVersions, so a query dropped by mistake from both
      // the read-out and ExpectedQueries still shows.
      EXPECT_EQ(device.Lines().size(), vc.queries);
      EXPECT_EQ(image.RomVersion, vc.romVersion);
      EXPECT_EQ(image.Ati3, std::string("ROM Version V") + vc.version);
      EXPECT_EQ(image.Ati4, "QNT MILTO K-58TA");
      EXPECT_EQ(image.Int("$N9"), 10);

      test::ExpectFilledImage(image, adapter.versionHundredths, [&](const std::string& reg) {
        return HoldsAnswer(image, adapter, reg);
      });
    }
  }
}

// A progress line can count along: one report per query, the total fixed
// once the version is known and equal to the queries sent; and the entries
// the read-out fills are those its firmware answers.
TEST_F(ReadSettingsImageTest, ReportsEachQueryAgainstTheFirmwaresTotal) {
  for (const VersionCase& vc : kVersions) {
    SCOPED_TRACE(vc.version);
    FakeAdapter adapter(vc.version, true, true);
    device.Close();
    device.ClearRecord();
    Connect(adapter);
    SettingsImage image;
    std::vector<std::pair<int, int>> reports;
    ASSERT_TRUE(ReadSettingsImage(
        link, image, [&](int asked, int total) { reports.emplace_back(asked, total); }));
    ASSERT_EQ(reports.size(), vc.queries);
    // Starts at the second report: the first query is the one that yields the version, so the
    // total is not yet fixed when it is reported. At 1.00 the second report must be (2, 109).
    for (std::size_t i = 1; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].first, static_cast<int>(i) + 1);
      EXPECT_EQ(reports[i].second, static_cast<int>(vc.queries));
    }
    for (const EntryDefinition& entry : SettingsImage::Entries()) {
      const std::string query = "AT" + std::string(entry.reg) + "?";
      const bool asked =
          std::find(device.Lines().begin(), device.Lines().end(), query) != device.Lines().end();
      // The data port's list answers these three together.
      const bool listed = entry.reg == "$N5" || entry.reg == "$N6" || entry.reg == "$N9";
      // Checked in both directions. At 1.00 the entry $A19 ends up as -1 without being asked for,
      // so ReadOutFills has to say false for it.
      EXPECT_EQ(ReadOutFills(entry.reg, image.RomVersion), asked || listed) << entry.reg;
    }
  }
}

// Skipped entries come in two sorts. Those checked first are left alone, so in a fresh image they
// read as 0 or empty, just like a real answer of 0; those in the loop are set to -1.
TEST_F(ReadSettingsImageTest, FreshImageKeepsZeroAndEmptyInSkippedEntriesAtFirmware100) {
  FakeAdapter adapter("1.00", true, true);
  Connect(adapter);
  SettingsImage image;
  ASSERT_TRUE(ReadSettingsImage(link, image));
  EXPECT_EQ(image.Int("$E0"), 0);
  EXPECT_EQ(image.Int("$N21"), 0);
  EXPECT_EQ(image.Int("$B22"), 0);
  EXPECT_EQ(image.Text("$E1"), "");
  EXPECT_EQ(image.Text("$E3"), "");
  for (const char* reg : {"$A19", "$B19", "$D80", "$A23", "$B23", "$A24", "$B24", "$N13", "$N14",
                          "$A29", "$B29", "$A30", "$B30"}) {
    EXPECT_EQ(image.Int(reg), -1) << reg;
  }
}

// How the adapter spoils one answer, and the line it spoils.
struct FailureCase {
  const char* name;
  // Must equal one of the lines ExpectedQueries gives for 1.60, or the search for the stopping
  // point fails the test.
  const char* query;
  // Error and Silence fail the exchange itself; Info replaces the text of the answer, so the
  // failure has to come from extracting or converting the value.
  enum { Error, Silence, Info } fault;
  std::string info;  // for Info: the raw information text instead of the answer
};

// The read-out stops at the spoilt answer: nothing further is sent, the
// entries read before keep their new values and every later one its old.
TEST_F(ReadSettingsImageTest, StopsAtTheFirstFailedQueryOrConversion) {
  const FailureCase cases[] = {
      {"ERROR on &H1", "AT&H1?", FailureCase::Error, ""},
      {"silence on &H1", "AT&H1?", FailureCase::Silence, ""},
      {"&H1 answer shorter than its key", "AT&H1?", FailureCase::Info, "\r\nAT&H1 = "},
      {"&H1 out of 16 bits", "AT&H1?", FailureCase::Info, test::InfoLine("AT&H1 = 32768")},
      {"empty answer to &Z15", "AT&Z15?", FailureCase::Info, ""},
      {"strict number not a number", "AT$A21?", FailureCase::Info, test::InfoLine("AT$A21 = 1x")},
      {"ERROR on the last query", "AT$B30?", FailureCase::Error, ""},
      {"ERROR on ATI4", "ATI4", FailureCase::Error, ""},
      // Not the answer asked for: it would read as a value the adapter never
      // gave (0, or another register's).
      {"$B13 answered with $B8's line", "AT$B13?", FailureCase::Info,
       test::InfoLine("AT$B8 = 1")},
      {"no number for $A15", "AT$A15?", FailureCase::Info, test::InfoLine("AT$A15 = none")},
      {"no digit for $B5", "AT$B5?", FailureCase::Info, test::InfoLine("AT$B5 = x")},
      {"nothing for $D2", "AT$D2?", FailureCase::Info, test::InfoLine("AT$D2 = ")},
      {"the $N list without $N5", "AT$N0", FailureCase::Info, test::InfoLine("AT$N1 = 0")},
      {"no key in the answer to C1", "ATC1?", FailureCase::Info, test::InfoLine("OK?")},
  };
  for (const FailureCase& fc : cases) {
    SCOPED_TRACE(fc.name);
    // 1.60 already has the full set of 132 queries, so registers that came with later firmware,
    // such as $B30, can be spoilt too.
    FakeAdapter adapter("1.60", true, true);
    switch (fc.fault) {
      case FailureCase::Error:
        adapter.errorOn.insert(fc.query);
        break;
      case FailureCase::Silence:
        adapter.silentOn.insert(fc.query);
        break;
      case FailureCase::Info:
        adapter.infoOverride[fc.query] = fc.info;
        break;
    }
    device.Close();
    device.ClearRecord();
    Connect(adapter);
    SettingsImage image = MarkedImage();

    EXPECT_FALSE(ReadSettingsImage(link, image));

    auto expected = test::ExpectedQueries(160);
    const auto stop = std::find(expected.begin(), expected.end(), fc.query);
    ASSERT_NE(stop, expected.end());
    // The spoilt query itself did go out, hence the + 1; any line after it would be a read-out
    // that carried on past the failure.
    const std::vector<std::string> sent(expected.begin(), stop + 1);
    EXPECT_EQ(device.Lines(), sent);

    // Built from queries, not registers, because AT$N0 carries several at once. The spoilt query
    // is left out, so when the list lacks $N5, none of its registers may have changed.
    std::set<std::string> before;
    for (auto it = expected.begin(); it != stop; ++it) {
      for (const auto& reg : test::RegistersOf(*it)) before.insert(reg);
    }
    for (const auto& def : SettingsImage::Entries()) {
      const std::string reg(def.reg);
      if (before.count(reg)) {
        EXPECT_TRUE(HoldsAnswer(image, adapter, reg));
      } else {
        EXPECT_TRUE(IsMarked(image, reg)) << reg << " changed after the failure";
      }
    }
    // Every case fails after ATI3 was answered, so the version is already stored, even when ATI4
    // is refused.
    EXPECT_EQ(image.RomVersion, 1.6f);
  }
}

TEST_F(ReadSettingsImageTest, IdentificationWithoutVFailsBeforeAti4) {
  FakeAdapter adapter("1.60", true, true);
  adapter.infoOverride["ATI3"] = test::InfoLine("ATI3 = ROM 1.60");
  Connect(adapter);
  SettingsImage image = MarkedImage();
  // Differs from both the marker and the 1.60 in the answer, so a version guessed from text
  // without a V would show.
  image.RomVersion = 1.3f;

  EXPECT_FALSE(ReadSettingsImage(link, image));
  EXPECT_EQ(device.Lines(), std::vector<std::string>{"ATI3"});
  EXPECT_EQ(image.Ati3, "ROM 1.60");  // stored before the version is looked for
  EXPECT_EQ(image.RomVersion, 1.3f);
  EXPECT_EQ(image.Ati4, "old");
}

// The list is read by position, so a one-character value must not take in the line end behind it,
// nor a two-character one lose its second digit.
TEST_F(ReadSettingsImageTest, DataPortListGivesOneOrTwoCharacterWatchTime) {
  for (const char* n9 : {"5", "10", "0"}) {
    SCOPED_TRACE(n9);
    FakeAdapter adapter("1.60", false, false);
    adapter.values["$N9"] = n9;
    adapter.values["$N5"] = "1";
    adapter.values["$N6"] = "0";
    device.Close();
    device.ClearRecord();
    Connect(adapter);
    SettingsImage image;
    ASSERT_TRUE(ReadSettingsImage(link, image));
    EXPECT_EQ(image.Int("$N9"), std::stoi(n9));
    EXPECT_EQ(image.Int("$N5"), 1);
    EXPECT_EQ(image.Int("$N6"), 0);
  }
}

TEST_F(ReadSettingsImageTest, NumberAnswersAreRoundedLeniently) {
  FakeAdapter adapter("1.60", true, false);
  adapter.values["$D8"] = "2.5";  // halves go to the even neighbour
  adapter.values["$D74"] = "3.5";
  adapter.values["$M4"] = " 30s";  // blanks skipped, reading stops at "s"
  adapter.values["$A30"] = "1";    // key without the blank after "="
  adapter.values["$B29"] = "-32768";
  // A number may start with the point. Read as 0.5, it lies halfway between 0 and 1 and goes to
  // the even 0. As the image starts at 0 anyway, the successful read-out is what shows the answer
  // was accepted, where "none" for $A15 fails.
  adapter.values["$A16"] = ".5";
  Connect(adapter);
  SettingsImage image;
  ASSERT_TRUE(ReadSettingsImage(link, image));
  EXPECT_EQ(image.Int("$D8"), 2);
  EXPECT_EQ(image.Int("$D74"), 4);
  EXPECT_EQ(image.Int("$M4"), 30);
  EXPECT_EQ(image.Int("$A30"), 1);
  EXPECT_EQ(image.Int("$B29"), -32768);
  EXPECT_EQ(image.Int("$A16"), 0);
}

}  // namespace
}  // namespace k58
