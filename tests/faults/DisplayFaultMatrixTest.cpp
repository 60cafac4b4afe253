// The call charge and log queries and clears under every fault at every
// line: the command error box once, nothing sent after the fault, every box
// that a completed part of the sequence fills shown and nothing from the
// failed answer, the controls back and AdapterBusy clear.
#include <gtest/gtest.h>

#include <functional>

#include "../calls/FakeDisplays.h"
#include "FaultLine.h"
#include "support/RecordingMessages.h"

namespace k58 {
namespace {

using ChargeChange = FakeChargeDisplay::Change;

// The charge display as Kakin shows it after a healthy Load, so that clearing
// has something to clear.
struct ChargeSequence {
  const char* name;
  bool asks;  // clearing asks first
  std::function<void(Session&, Messages&, ChargeTexts&, ChargeDisplay&)> run;
};

const ChargeSequence kChargeSequences[] = {
    {"LoadCharges", false,
     [](Session& s, Messages& m, ChargeTexts& t, ChargeDisplay& d) { LoadCharges(s, m, t, d); }},
    {"ClearCharges", true,
     [](Session& s, Messages& m, ChargeTexts& t, ChargeDisplay& d) { ClearCharges(s, m, t, d); }},
};

struct ChargeRun {
  std::vector<std::string> lines;
  std::vector<ChargeChange> changes;
  std::array<std::string, 7> boxes;
  std::vector<bool> enabled;
};

// position -1: no fault.
ChargeRun RunCharges(const ChargeSequence& sequence, int position, Fault fault,
                     RecordingMessages& messages, bool& busyAfter) {
  sim::SimulatedAdapter adapter{sim::SimConfig{}};
  FaultLine line(position, fault, &adapter);
  FakeChargeDisplay display(&line.device);
  ChargeTexts texts;
  if (sequence.asks) {
    // What the window shows when clearing starts: a healthy Load's boxes.
    FaultLine healthy(-1, fault, &adapter);
    RecordingMessages none;
    LoadCharges(healthy.session, none, texts, display);
    display.changes.clear();
    messages.answers.push_back(Answer::Ok);
  }
  sequence.run(line.session, messages, texts, display);
  busyAfter = line.session.AdapterBusy;
  return {line.device.Lines(), display.changes, display.boxes, display.enabled};
}

TEST(DisplayFaultMatrix, ChargeQueriesAndClearsStopAtTheFaultShowingWhatCompleted) {
  for (const ChargeSequence& sequence : kChargeSequences) {
    RecordingMessages healthyMessages;
    bool busy = true;
    const ChargeRun healthy = RunCharges(sequence, -1, Fault::Error, healthyMessages, busy);
    ASSERT_FALSE(healthy.lines.empty()) << sequence.name;
    ASSERT_TRUE(healthyMessages.Standard().empty()) << sequence.name;

    for (std::size_t position = 0; position < healthy.lines.size(); ++position) {
      for (Fault fault : kFaults) {
        SCOPED_TRACE(std::string(sequence.name) + ": " + FaultName(fault) + " at " +
                     healthy.lines[position]);
        RecordingMessages messages;
        const ChargeRun run =
            RunCharges(sequence, static_cast<int>(position), fault, messages, busy);

        EXPECT_EQ(messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
        EXPECT_EQ(run.lines, std::vector<std::string>(healthy.lines.begin(),
                                                      healthy.lines.begin() + position + 1));
        // Exactly the boxes that the lines before the fault completed.
        std::vector<std::pair<int, std::string>> expected, actual;
        for (const ChargeChange& change : healthy.changes)
          if (change.linesSent <= position) expected.emplace_back(change.box, change.text);
        for (const ChargeChange& change : run.changes) actual.emplace_back(change.box, change.text);
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(run.enabled, healthy.enabled);
        EXPECT_FALSE(busy);
      }
    }
  }
}

struct LogSequence {
  const char* name;
  bool asks;
  std::function<void(Session&, Messages&, LogDisplay&)> run;
  // What the text shows when the line at each position fails.
  std::vector<std::vector<std::string>> shownOnFailure;
};

TEST(DisplayFaultMatrix, LogQueryAndClearStopAtTheFaultShowingWhatCompleted) {
  using Texts = std::vector<std::string>;
  // Load leaves the text as it was; clearing empties it once the clear is
  // done, before the read-back.
  const LogSequence sequences[] = {
      {"LoadLog", false, [](Session& s, Messages& m, LogDisplay& d) { LoadLog(s, m, d); },
       {Texts{}}},
      {"ClearLog", true, [](Session& s, Messages& m, LogDisplay& d) { ClearLog(s, m, d); },
       {Texts{}, Texts{""}}},
  };
  for (const LogSequence& sequence : sequences) {
    std::vector<std::string> all;
    {
      sim::SimulatedAdapter adapter{sim::SimConfig{}};
      FaultLine line(-1, Fault::Error, &adapter);
      RecordingMessages messages;
      if (sequence.asks) messages.answers.push_back(Answer::Ok);
      FakeLogDisplay display;
      sequence.run(line.session, messages, display);
      all = line.device.Lines();
      ASSERT_TRUE(messages.Standard().empty());
    }
    ASSERT_EQ(all.size(), sequence.shownOnFailure.size()) << sequence.name;

    for (std::size_t position = 0; position < all.size(); ++position) {
      for (Fault fault : kFaults) {
        SCOPED_TRACE(std::string(sequence.name) + ": " + FaultName(fault) + " at " + all[position]);
        sim::SimulatedAdapter adapter{sim::SimConfig{}};
        FaultLine line(static_cast<int>(position), fault, &adapter);
        RecordingMessages messages;
        if (sequence.asks) messages.answers.push_back(Answer::Ok);
        FakeLogDisplay display;

        sequence.run(line.session, messages, display);

        EXPECT_EQ(messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
        EXPECT_EQ(line.device.Lines(),
                  std::vector<std::string>(all.begin(), all.begin() + position + 1));
        EXPECT_EQ(display.shown, sequence.shownOnFailure[position]);
        if (sequence.asks) {
          EXPECT_EQ(display.enabled, (std::vector<bool>{false, true}));
        }
        EXPECT_FALSE(line.session.AdapterBusy);
      }
    }
  }
}

}  // namespace
}  // namespace k58
