// The restore as a plan of command lines, without a line: which rows a
// target's firmware skips and where a refused command leaves the rest.
#include <gtest/gtest.h>

#include <algorithm>

#include "RestoreFixtures.h"
#include "SettingsFixtures.h"
#include "link/AtLink.h"
#include "settings/MemoryControls.h"
#include "settings/Restore.h"
#include "support/HookEventPump.h"
#include "support/RecordingSender.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

// The command a row sends from an image as its dialog loads it.
std::string CommandOf(const SettingsGroup& group, const WriterRow& row, SettingsImage image) {
  // Takes the same path as a dialog: load the image into controls, store the one row back, then
  // format it. The image is passed by value because StoreRow writes into it.
  MemoryControls controls(group.form.layout());
  group.load(image, controls);
  StoreRow(row, controls, image);
  return RowCommand(row, image);
}

// The image at every entry a dialog writes unlike `WritableImage`: the
// lowest value its controls offer, other digits in texts.
SettingsImage OtherImage(const std::string& version) {
  SettingsImage image = test::WritableImage(version);
  for (const EntryPlace& place : EntryPlaces()) {
    // Entries that no dialog writes, or that this firmware's read-out does not fill, keep the
    // value from WritableImage.
    if (!place.group || !ReadOutFills(place.reg, image.RomVersion)) continue;
    if (place.kind == EntryKind::Text) {
      image.Text(place.reg) = test::FieldText(place.field, 3);
    } else if (place.kind == EntryKind::Address) {
      image.Address(place.reg) = {test::FieldText(place.field, 3), ""};
    } else if (!place.values.empty()) {
      image.Int(place.reg) = static_cast<std::int16_t>(*place.values.begin());
    }
  }
  return image;
}

// The entries the restore's image must agree with the backup on: those its
// dialogs write, where the target's firmware has them.
std::vector<std::string_view> WrittenEntries(float version, const SettingsGroup* only = nullptr) {
  // With `only` null the entries of all dialogs are collected, otherwise those of that one dialog.
  std::vector<std::string_view> regs;
  for (const EntryPlace& place : EntryPlaces()) {
    if (place.group && (!only || place.group == only) && ReadOutFills(place.reg, version))
      regs.push_back(place.reg);
  }
  return regs;
}

TEST(Restore, TheImageAfterwardsHoldsWhatTheAdapterTookAndItsOwnForTheRest) {
  for (const char* version : {"1.00", "1.60"}) {
    SCOPED_TRACE(version);
    const SettingsImage backup = test::WritableImage("1.60");
    // The target differs from the backup in the entries dialogs write, so the result shows which
    // side a value came from.
    const SettingsImage target = OtherImage(version);
    RecordingSender sender;
    const RestoreOutcome outcome = Restore(backup, target, sender);
    ASSERT_TRUE(outcome.ok);
    // The identity stays the target's own: restoring a 1.60 backup must not make a 1.00 adapter
    // look like 1.60.
    EXPECT_EQ(outcome.adapter.Ati3, target.Ati3);
    EXPECT_FLOAT_EQ(outcome.adapter.RomVersion, target.RomVersion);
    const auto written = WrittenEntries(target.RomVersion);
    for (const EntryPlace& place : EntryPlaces()) {
      const bool isWritten = std::find(written.begin(), written.end(), place.reg) != written.end();
      // Entries a dialog writes on this firmware must match the backup. The others, including
      // those the firmware lacks, must match the target as it was before.
      const SettingsImage& expected = isWritten ? backup : target;
      EXPECT_TRUE(outcome.adapter.SameValue(expected, place.reg)) << place.reg;
    }
  }
}

TEST(Restore, ARefusedCommandLeavesItsEntryAndTheRestAsTheAdapterHadThem) {
  const SettingsImage backup = test::WritableImage("1.60");
  const SettingsImage target = OtherImage("1.60");
  RecordingSender all;
  const RestoreOutcome full = Restore(backup, target, all);
  // A first run without a failure records all lines. The number of lines the first dialog sent is
  // also the index of the second dialog's first line.
  const std::size_t firstOfSecond = full.groups[0].sent.size();
  RecordingSender sender;
  sender.failOn = all.lines[firstOfSecond];  // the second dialog's first line
  const RestoreOutcome outcome = Restore(backup, target, sender);
  ASSERT_FALSE(outcome.ok);

  const SettingsGroup* first = &SettingsGroups()[0];
  // The first dialog was sent completely before the refusal, so its entries already hold the
  // backup's values.
  for (std::string_view reg : WrittenEntries(1.6f, first))
    EXPECT_TRUE(outcome.adapter.SameValue(backup, reg)) << reg;
  // The loop includes the refused entry itself. The outcome's image describes what the adapter
  // accepted, unlike the image of the settings writers, which keeps a value whose command failed.
  for (std::size_t g = 1; g < SettingsGroups().size(); ++g) {
    for (std::string_view reg : WrittenEntries(1.6f, &SettingsGroups()[g]))
      EXPECT_TRUE(outcome.adapter.SameValue(target, reg)) << reg;
  }
}

TEST(Restore, ANewerBackupOnOlderFirmwareSkipsExactlyTheGatedRows) {
  const SettingsImage backup = test::WritableImage("1.60");
  const SettingsImage target = test::WritableImage("1.00");
  RecordingSender sender;
  const RestoreOutcome outcome = Restore(backup, target, sender);
  ASSERT_TRUE(outcome.ok);
  ASSERT_EQ(outcome.groups.size(), SettingsGroups().size());

  std::size_t skippedRows = 0;
  for (std::size_t g = 0; g < outcome.groups.size(); ++g) {
    const SettingsGroup& group = SettingsGroups()[g];
    const GroupRestore& done = outcome.groups[g];
    SCOPED_TRACE(std::string(group.form.formName));
    EXPECT_EQ(done.group, &group);
    EXPECT_TRUE(done.started);
    EXPECT_FALSE(done.failed);
    std::vector<const WriterRow*> gated;
    for (const WriterRow& row : group.rows()) {
      // A row's gate is the firmware version it needs, so on a 1.00 target the rows gated above
      // 1.0 are the ones to skip.
      if (row.gate > 1.0f) gated.push_back(&row);
    }
    // Compares row addresses in order, so rows() has to hand out the same row objects to the
    // restore and to this loop.
    EXPECT_EQ(done.skipped, gated);
    SettingsImage work = backup;
    // The commands are built from the backup's values under the target's version, since loading a
    // dialog depends on the firmware.
    work.RomVersion = target.RomVersion;
    for (const WriterRow* row : gated) {
      const std::string command = CommandOf(group, *row, work);
      EXPECT_EQ(std::count(done.sent.begin(), done.sent.end(), command), 0) << command;
    }
    skippedRows += gated.size();
  }
  // Without at least one gated row the checks in the loop would pass without proving anything.
  EXPECT_GT(skippedRows, 0u);
  // The count worked out in advance must equal the lines a complete restore sends, with skipped
  // rows left out.
  EXPECT_EQ(RestoreCommandCount(backup, target), static_cast<int>(sender.lines.size()));
}

using RestoreRefused = test::RefusedAtTheSecondDialogsThirdLine;

TEST_F(RestoreRefused, StopsAtTheRefusedCommandAndLeavesTheLaterDialogsUnwritten) {
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(sender.lines.size(), third.firstOfSecond + 3);
  EXPECT_TRUE(outcome.groups[1].failed);
  EXPECT_EQ(outcome.groups[1].sent.back(), sender.failOn);
  for (std::size_t g = 2; g < outcome.groups.size(); ++g) {
    EXPECT_FALSE(outcome.groups[g].started);
    EXPECT_TRUE(outcome.groups[g].sent.empty());
  }
}

// Each way the second dialog's third line can fail, on a line to an adapter
// that echoes and says OK to the rest: why it failed, and whether it counts
// as gone out. A line that never reached the wire is no refusal, and is not
// among the lines sent.
TEST(Restore, AFailedLineSaysWhyAndCountsAsSentOnlyWhenItWentOut) {
  const SettingsImage backup = test::WritableImage("1.60");
  const test::SecondDialogThirdLine third = test::ThirdLineOfSecondDialog(backup, backup);
  const std::size_t firstOfSecond = third.firstOfSecond;
  const std::size_t at = third.at;
  ASSERT_LT(at, third.all.size());

  enum class When { Answering, BeforeTheLine };
  struct Case {
    const char* name;
    When when;
    std::function<std::string(ScriptedDevice&, const std::string& line)> fault;
    CommandFailure kind;
    bool wentOut;
  };
  const auto ok = [](const std::string& line) { return line + "\r\r\nOK\r\n"; };
  const Case cases[] = {
      {"ERROR", When::Answering,
       [](ScriptedDevice&, const std::string& line) { return line + "\r\r\nERROR\r\n"; },
       CommandFailure::Refused, true},
      {"silence", When::Answering, [](ScriptedDevice&, const std::string&) { return ""; },
       CommandFailure::NoAnswer, true},
      // Another program's bytes in the answer: the adapter may well have
      // taken the line, so it is not called refused.
      {"another program's bytes", When::Answering,
       [&](ScriptedDevice&, const std::string& line) { return "\x85+q" + ok(line); },
       CommandFailure::Unexpected, true},
      {"cable pulled while answering", When::Answering,
       [](ScriptedDevice& device, const std::string& line) {
         device.Vanish();
         return line + "\r\r\nO";
       },
       CommandFailure::LineLost, true},
      {"cable pulled before the line", When::BeforeTheLine,
       [&](ScriptedDevice& device, const std::string& line) {
         device.FailWrites = true;
         return ok(line);
       },
       CommandFailure::LineLost, false},
      {"line cut in the middle of the write", When::BeforeTheLine,
       [&](ScriptedDevice& device, const std::string& line) {
         device.AcceptBytes = 4;
         return ok(line);
       },
       CommandFailure::LineLost, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualClock clock;
    ScriptedDevice device{clock};
    HookEventPump events;
    SerialPort port{device, clock, events};
    AtLink link{port};
    ASSERT_TRUE(port.OpenDevice("/dev/scripted"));
    link.EchoOn = true;
    link.VerboseCodes = true;
    std::size_t heard = 0;
    const std::size_t faultAt = c.when == When::Answering ? at : at - 1;
    device.responder = [&](const std::string& line) {
      return heard++ == faultAt ? c.fault(device, line) : ok(line);
    };

    const RestoreOutcome outcome = Restore(backup, backup, link);
    EXPECT_FALSE(outcome.ok);
    ASSERT_EQ(FailedGroup(outcome), &outcome.groups[1]);
    const GroupRestore& second = outcome.groups[1];
    EXPECT_EQ(second.failure, c.kind);
    EXPECT_EQ(second.failedLine, third.line);
    EXPECT_EQ(second.failedLineWentOut, c.wentOut);
    EXPECT_EQ(second.sent.size(), c.wentOut ? 3u : 2u);
    EXPECT_EQ(second.Accepted(), 2);
    EXPECT_EQ(outcome.groups[0].sent.size(), firstOfSecond);
    EXPECT_EQ(outcome.groups[0].failure, CommandFailure::None);
    EXPECT_FALSE(outcome.groups[2].started);
    // What the line saw agrees with what the restore says went out.
    EXPECT_EQ(device.Lines().size(), firstOfSecond + second.sent.size());
  }
}

}  // namespace
}  // namespace k58
