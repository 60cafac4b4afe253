// 通信料金 and 通信記録 keep what they read in the adapter's history: with a
// history the clear reads first, so that calls made since the window opened
// are not lost, and the reading before it carries the ports the clear took.
#include <gtest/gtest.h>

#include "FakeDisplays.h"
#include "startup/SimRig.h"
#include "startup/TempDir.h"

namespace k58 {
namespace {

using Action = sim::Fault::Action;

// Runs the charge and log windows' load and clear calls against a simulated adapter and checks
// both ends: the lines the adapter heard, and what the history holds afterwards. The rig seeds
// charges for ports 0 to 2, and a test turns history keeping on by passing &rig.history. Charges()
// and Records() open the history again by its path, so they see what was stored and not what the
// window holds. A test that clears queues its Ok answer first, and one that compares the
// transcript after a load empties it in between.
struct HistoryRig : ConnectedRig {
  explicit HistoryRig(sim::SimConfig config = Adapter(230400)) : ConnectedRig(std::move(config)) {
    adapter.SetCharges(0, "30", "0");
    adapter.SetCharges(1, "40", "1200");
    adapter.SetCharges(2, "10", "300");
  }
  std::vector<history::ChargeReading> Charges() const {
    std::vector<std::string> notes;
    std::string error;
    // The name has to match the device in the AdapterId below. If the history does not open, the
    // result is empty, the same as for a history without readings.
    auto file = history::OpenHistory(history::HistoryPath(folder, "ttyS0"), false,
                                     Language::English, notes, error);
    std::vector<history::ChargeReading> readings;
    history::HistoryError why;
    if (file) file->Charges(readings, why);
    return readings;
  }
  std::vector<history::LogRecord> Records() const {
    std::vector<std::string> notes;
    std::string error;
    auto file = history::OpenHistory(history::HistoryPath(folder, "ttyS0"), false,
                                     Language::English, notes, error);
    std::vector<history::LogRecord> records;
    history::HistoryError why;
    if (file) file->Records(records, why);
    return records;
  }
  TempDir dir;
  // Declaration order matters from here: folder is built from dir, keeper from folder and history
  // from keeper.
  std::string folder = dir.File("history");
  history::Keeper keeper{folder, LocalNow, Language::Japanese};
  WindowHistory history{keeper, AdapterId{1, "/dev/ttyS0", "", ""}};
  ChargeTexts texts;
  FakeChargeDisplay display{&device};
};

TEST(WindowHistory, TheChargeWindowsClearReadsFirstAndKeepsWhatItErased) {
  HistoryRig rig;
  LoadCharges(rig.session, rig.messages, rig.texts, rig.display, &rig.history);
  // A call after the window opened.
  rig.adapter.SetCharges(1, "50", "1250");
  // Drops the lines of the opening load, so that the transcript holds only what the clear sends.
  rig.adapter.ClearTranscript();
  rig.messages.answers.push_back(Answer::Ok);
  ClearCharges(rig.session, rig.messages, rig.texts, rig.display, &rig.history);
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{});
  // Six lines read the charges, three clear ports 1, 2 and 0 in that order, and the same six read
  // them back.
  const std::vector<std::string> expected = {
      "AT\\Y0", "AT\\Y1", "AT\\Y2", "AT\\C00", "AT\\C10", "AT\\C20", "AT\\C11", "AT\\C21",
      "AT\\C01", "AT\\Y0", "AT\\Y1", "AT\\Y2", "AT\\C00", "AT\\C10", "AT\\C20"};
  EXPECT_EQ(rig.adapter.Transcript(), expected);
  const std::vector<history::ChargeReading> kept = rig.Charges();
  // One reading each from the load, from just before the clear and from the read-back. The second
  // is the only one to hold the 1250 of the late call.
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].accumulated[1], "1200");
  EXPECT_EQ(kept[0].clearedPorts, 0u);
  EXPECT_EQ(kept[1].accumulated[1], "1250");
  EXPECT_EQ(kept[1].lastCall[1], "50");
  EXPECT_EQ(kept[1].clearedPorts, history::kAllPortsCleared);
  EXPECT_EQ(kept[2].accumulated, (std::array<std::string, 3>{"0", "0", "0"}));
}

TEST(WindowHistory, AClearCutOffKeepsThePortsItHadCleared) {
  sim::SimConfig config = Adapter(230400);
  // Refuses the second of the three clearing lines, after port 1 has been cleared.
  config.faults.push_back({"AT\\C21", Action::Error, 0});
  HistoryRig rig(config);
  rig.messages.answers.push_back(Answer::Ok);
  ClearCharges(rig.session, rig.messages, rig.texts, rig.display, &rig.history);
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
  const std::vector<history::ChargeReading> kept = rig.Charges();
  ASSERT_EQ(kept.size(), 1u);  // no read-back after the failure
  // Bit n stands for port n, so port 1 alone gives 1 << 1 = 2. Port 2 was refused and port 0 would
  // have come after it.
  EXPECT_EQ(kept[0].clearedPorts, 1u << 1);
}

TEST(WindowHistory, AReadingBeforeTheClearThatFailsClearsNothing) {
  sim::SimConfig config = Adapter(230400);
  // This line belongs to the reading before the clear, so the failure comes before any AT\C11.
  // Port 1 keeps its 1200, and the half-finished reading is not stored.
  config.faults.push_back({"AT\\C10", Action::Error, 0});
  HistoryRig rig(config);
  rig.messages.answers.push_back(Answer::Ok);
  ClearCharges(rig.session, rig.messages, rig.texts, rig.display, &rig.history);
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
  EXPECT_EQ(rig.adapter.AccumulatedCharge(1), "1200");
  EXPECT_TRUE(rig.Charges().empty());
}

TEST(WindowHistory, WithoutAHistoryTheClearIsAsItWas) {
  HistoryRig rig;
  rig.messages.answers.push_back(Answer::Ok);
  ClearCharges(rig.session, rig.messages, rig.texts, rig.display);
  // front() on an empty vector is undefined, so the test stops here if nothing was sent.
  ASSERT_FALSE(rig.adapter.Transcript().empty());
  EXPECT_EQ(rig.adapter.Transcript().front(), "AT\\C11");
  EXPECT_FALSE(std::filesystem::exists(rig.folder));
}

TEST(WindowHistory, TheLogWindowKeepsEachRecordOnceAndReadsBeforeItClears) {
  HistoryRig rig;
  rig.adapter.SetCallLog({"01 TEL1 OUT 0312345678", "02 TEL2 IN"});
  FakeLogDisplay display;
  LoadLog(rig.session, rig.messages, display, &rig.history);
  // The first two records repeat what the load stored. The history must end with three records,
  // not five.
  rig.adapter.SetCallLog({"01 TEL1 OUT 0312345678", "02 TEL2 IN", "03 DATA OUT"});
  rig.adapter.ClearTranscript();
  rig.messages.answers.push_back(Answer::Ok);
  ClearLog(rig.session, rig.messages, display, &rig.history);
  // The log is read, cleared with AT%Z and read again; the first read is what saves record 03.
  EXPECT_EQ(rig.adapter.Transcript(), (std::vector<std::string>{"AT\\H0", "AT%Z", "AT\\H0"}));
  const std::vector<history::LogRecord> records = rig.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].text, "03 DATA OUT");
  EXPECT_TRUE(rig.adapter.CallLog().empty());
}

TEST(WindowHistory, AHistoryThatCannotBeWrittenIsSaidAndTheChargesShownAllTheSame) {
  HistoryRig rig;
  // A plain file now sits at the folder's path, so the history cannot be created under it.
  TempDir::Write(rig.folder, "a file where the folder should be");
  LoadCharges(rig.session, rig.messages, rig.texts, rig.display, &rig.history);
  // Box numbers start at 1 and the array at 0, hence the - 1.
  EXPECT_EQ(rig.display.boxes[AccumulatedBox(1) - 1], "1200");
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  EXPECT_EQ(rig.messages.shown[0].title, "履歴");
  EXPECT_NE(rig.messages.shown[0].text.find("履歴に記録できませんでした"), std::string::npos)
      << rig.messages.shown[0].text;
}

}  // namespace
}  // namespace k58
