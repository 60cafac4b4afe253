// Backing up one simulated adapter and restoring onto another, as a user
// clones settings: every dialog, older firmware, the dry run, refused
// commands and unsound files, and the automatic backup a restore keeps of
// what it overwrites.
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "CliPtyRig.h"
#include "settings/AutoBackups.h"
#include "settings/MemoryControls.h"
#include "support/ScopedEnv.h"

namespace k58 {
namespace {

using test::CliResult;

// The tests run k58ta commands against simulated adapters: backup turns one adapter's settings
// into a file, and restore sends that file to another. Results are judged from outside, by reading
// the adapters back, by the set commands they received, and by the files left in the backup
// folder. An adapter that should differ from factory goes through Unfactory before its settings
// are read or backed up. The rig's folder, backupFolder and clock are shared by the runs within a
// test, so a change to them affects the runs after it.
class RoundTrip : public test::CliPtyRig {};

TEST_F(RoundTrip, EveryDialogsSettingsReachAFactoryAdapterUnchanged) {
  sim::SimServer& source = Serve();
  sim::SimServer& target = Serve();
  // Read before anything is restored, as the baseline that the source must differ from.
  const SettingsImage factory = ReadBack(target);
  Unfactory(source);
  const SettingsImage original = ReadBack(source);
  // Each dialog needs at least one entry off its factory value. Otherwise a restore that left that
  // dialog out would still compare equal at the end.
  for (const SettingsGroup& group : SettingsGroups()) {
    const bool changed = std::any_of(EntryPlaces().begin(), EntryPlaces().end(), [&](auto& p) {
      return p.group == &group && !original.SameValue(factory, p.reg);
    });
    EXPECT_TRUE(changed) << group.form.formName << " would be restored from factory settings";
  }

  const std::string file = folder.File("k58ta.json");
  const CliResult backup = Run(source, {"backup", file});
  ASSERT_EQ(backup.code, 0) << backup.err;
  EXPECT_EQ(backup.err, "");
  const CliResult restore = Run(target, {"restore", file});
  ASSERT_EQ(restore.code, 0) << restore.err << restore.out;
  EXPECT_NE(restore.out.find("\"k58ta store\" keeps the settings"), std::string::npos);

  const SettingsImage cloned = ReadBack(target);
  // The source is read a second time so that one loop can check both that the clone matches it and
  // that the backup left it as it was.
  const SettingsImage after = ReadBack(source);
  std::size_t compared = 0;
  for (const EntryPlace& place : EntryPlaces()) {
    // Entries without a group belong to no dialog, so the comparison leaves them out.
    if (!place.group) continue;
    EXPECT_TRUE(cloned.SameValue(after, place.reg)) << place.reg;
    EXPECT_TRUE(after.SameValue(original, place.reg)) << place.reg;
    ++compared;
  }
  EXPECT_GT(compared, 0u);
  // Equal values alone would miss a command that set a value already there.
  EXPECT_TRUE(SetCommands(source).empty()) << "a backup changed its adapter";
}

using test::ExpectSameSettings;

// The automatic backups in a folder, newest first.
std::vector<BackupListing> Kept(const std::string& folder) {
  std::vector<BackupListing> kept;
  std::string error;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
  // return one. After a failure callers get whatever the list holds.
  EXPECT_TRUE(AutoBackups(folder).List(kept, error)) << error;
  return kept;
}

// The roles are reversed here: the source stays at factory settings and the target is changed, so
// what the restore overwrites differs from what it writes.
TEST_F(RoundTrip, ARestoreKeepsWhatItOverwritesAndARestoreOfThatBringsItBack) {
  sim::SimServer& source = Serve();
  sim::SimServer& target = Serve();
  Unfactory(target);
  const SettingsImage before = ReadBack(target);
  const std::string file = folder.File("factory.json");
  ASSERT_EQ(Run(source, {"backup", file}).code, 0);

  const CliResult restore = Run(target, {"restore", file});
  ASSERT_EQ(restore.code, 0) << restore.err;
  const std::vector<BackupListing> kept = Kept(backupFolder);
  // The backup command wrote to the file named on its command line, so the single entry here is
  // the restore's own.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].reason, "restore");
  EXPECT_EQ(kept[0].firmware, "1.60");
  EXPECT_TRUE(
      restore.out.starts_with("the adapter's settings before the restore: " + kept[0].path + "\n"))
      << restore.out;
  Backup backup;
  // ReadBackup gives nullopt on success and an error otherwise; the backup is worth comparing only
  // after that.
  ASSERT_EQ(ReadBackup(test::TempFolder::Read(kept[0].path), SettingsImage(), backup),
            std::nullopt);
  ExpectSameSettings(backup.image, before);
  ExpectSameSettings(ReadBack(target), ReadBack(source));

  // The restore of the kept file keeps the factory settings in its turn.
  ASSERT_EQ(Run(target, {"restore", kept[0].path}).code, 0);
  ExpectSameSettings(ReadBack(target), before);
  EXPECT_EQ(Kept(backupFolder).size(), 2u);
}

// The same local time, read at a given absolute time in Japan.
std::tm TokyoTime(std::time_t at) {
  // Adding 32400 seconds and breaking the result down as UTC gives Japan's clock whatever zone the
  // process runs in: 00:00 UTC becomes 09:00.
  const std::time_t shifted = at + 9 * 3600;
  std::tm time{};
  gmtime_r(&shifted, &time);
  // gmtime_r leaves the offset at zero. Without the nine hours recorded here, the fields would
  // stand for a moment nine hours too late.
  time.tm_gmtoff = 9 * 3600;
  return time;
}

// Twenty backups from a person's window in Japan time, then a restore by a
// play in UTC: by the local times in the names the new backup was the oldest
// and was removed right after it was written, and its path reported all the
// same.
TEST_F(RoundTrip, ARestoreInAnotherTimeZoneKeepsItsBackupAndTheNewestTwentyByRealTime) {
  sim::SimServer& source = Serve();
  sim::SimServer& target = Serve();
  Unfactory(target);
  const SettingsImage before = ReadBack(target);
  const std::string file = folder.File("factory.json");
  ASSERT_EQ(Run(source, {"backup", file}).code, 0);

  // Built from the target's own path, so that the backups written below count as the same
  // adapter's as the one the restore makes.
  const AdapterId adapter = AdapterAsOpened(0, target.SlavePath(), NineUarts());
  const std::time_t taken = std::time(nullptr);
  // Taken every twenty minutes until twenty minutes ago: each name's local
  // time is hours later than the name a backup taken now in UTC gets.
  std::vector<std::string> tokyo;  // newest first
  // Fills the folder exactly to its limit, newest first. With twenty, the oldest is 400 minutes
  // old, yet its Japanese local time is still 2 hours 20 minutes ahead of the present time in UTC,
  // so ordering by name would put the new backup last.
  for (int i = 1; i <= kKeptBackups; ++i) {
    const AutoBackups window(backupFolder, [&] { return TokyoTime(taken - i * 20 * 60); });
    std::string path, error;
    ASSERT_TRUE(
        window.Write(test::WritableImage("1.60"), BackupReason::Restore, adapter, path, error))
        << error;
    tokyo.push_back(path);
  }
  // Copied about, their modification times run the other way: the date each
  // records is what counts.
  for (std::size_t i = 0; i < tokyo.size(); ++i) {
    const timespec times[2] = {{taken - static_cast<std::time_t>(i) * 60, 0},
                               {taken - static_cast<std::time_t>(i) * 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, tokyo[i].c_str(), times, 0), 0);
  }

  CliResult restore;
  {
    // The block limits the override to this one run. tzset is called inside it to make the C
    // library take up the new zone, and again after it, once the variable is restored, so that
    // later tests do not inherit UTC.
    ScopedEnv utc("TZ", "UTC");
    ::tzset();
    // The run's clock must follow the zone just set, or the new backup would not get the UTC name
    // this case depends on.
    now = LocalNow;
    restore = Run(target, {"restore", file, "--json"});
  }
  ::tzset();
  ASSERT_EQ(restore.code, 0) << restore.err;
  const std::string reported = nlohmann::json::parse(restore.out)["automaticBackup"];
  ASSERT_TRUE(std::filesystem::exists(reported)) << reported;
  Backup backup;
  ASSERT_EQ(ReadBackup(test::TempFolder::Read(reported), SettingsImage(), backup), std::nullopt);
  ExpectSameSettings(backup.image, before);

  std::set<std::string> kept;
  for (const BackupListing& b : Kept(backupFolder)) kept.insert(b.path);
  // The list is newest first, so leaving out its last element drops the oldest. The new backup
  // takes that place and the total stays at the limit.
  std::set<std::string> newest(tokyo.begin(), tokyo.end() - 1);
  newest.insert(reported);
  EXPECT_EQ(kept, newest);
}

TEST_F(RoundTrip, WithNowhereToKeepTheAdaptersSettingsARestoreSendsNothingUnlessToldNotToKeepThem) {
  sim::SimServer& source = Serve();
  Unfactory(source);
  const std::string file = folder.File("k58ta.json");
  ASSERT_EQ(Run(source, {"backup", file}).code, 0);
  sim::SimServer& target = Serve();
  // The parent of the backup folder is a regular file, so the folder cannot be created, whatever
  // the user's permissions.
  backupFolder = folder.Write("not-a-folder", "") + "/backups";

  const CliResult refused = Run(target, {"restore", file});
  EXPECT_EQ(refused.code, cli::kExitFileError);
  EXPECT_TRUE(SetCommands(target).empty());
  EXPECT_NE(refused.err.find("k58ta: cannot keep the adapter's settings before the restore in " +
                             backupFolder + ": "),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("nothing was sent (--no-backup restores without keeping them)"),
            std::string::npos)
      << refused.err;

  // A dry run sends nothing, so it keeps nothing and needs no place.
  EXPECT_EQ(Run(target, {"restore", file, "--dry-run"}).code, 0);
  EXPECT_TRUE(SetCommands(target).empty());

  const CliResult anyway = Run(target, {"restore", file, "--no-backup"});
  ASSERT_EQ(anyway.code, 0) << anyway.err;
  EXPECT_EQ(anyway.out.find("before the restore"), std::string::npos) << anyway.out;
  ExpectSameSettings(ReadBack(target), ReadBack(source));
}

TEST_F(RoundTrip, ANewerBackupOnOlderFirmwareSkipsTheRowsItLacksAndSaysWhich) {
  sim::SimServer& source = Serve();
  sim::SimConfig old;
  old.version = "1.00";
  sim::SimServer& target = Serve(old);
  Unfactory(source);
  const std::string file = folder.File("k58ta.json");
  ASSERT_EQ(Run(source, {"backup", file}).code, 0);

  // An older adapter refuses the commands of registers it lacks, so a
  // restore that sent one would fail.
  const CliResult restore = Run(target, {"restore", file});
  ASSERT_EQ(restore.code, 0) << restore.err << restore.out;
  std::size_t skipped = 0;
  for (const SettingsGroup& group : SettingsGroups()) {
    for (const WriterRow& row : group.rows()) {
      // Rows gated at 1.0 or below exist on the target and are sent; a gate of 1.6, for instance,
      // must be reported as skipped.
      if (row.gate <= 1.0f) continue;
      EXPECT_NE(restore.out.find("(" + std::string(row.reg) + ")"), std::string::npos) << row.reg;
      ++skipped;
    }
  }
  EXPECT_GT(skipped, 0u);
  EXPECT_NE(restore.out.find("skipped, firmware 1.00 lacks it: "), std::string::npos);

  const SettingsImage cloned = ReadBack(target);
  const SettingsImage original = ReadBack(source);
  for (const EntryPlace& place : EntryPlaces()) {
    // Compares only entries that a 1.00 read-out fills; for the others the target has no value of
    // its own to compare.
    if (place.group && ReadOutFills(place.reg, 1.0f)) {
      EXPECT_TRUE(cloned.SameValue(original, place.reg)) << place.reg;
    }
  }
}

TEST_F(RoundTrip, ADryRunSendsNothingAndPrintsTheLinesARestoreSends) {
  sim::SimServer& source = Serve();
  // Two targets with the same configuration, so the printed lines and the sent ones can differ
  // only through the dry run itself.
  sim::SimServer& looked = Serve();
  sim::SimServer& written = Serve();
  Unfactory(source);
  const std::string file = folder.File("k58ta.json");
  ASSERT_EQ(Run(source, {"backup", file}).code, 0);

  const CliResult dry = Run(looked, {"restore", file, "--dry-run"});
  ASSERT_EQ(dry.code, 0) << dry.err;
  EXPECT_TRUE(SetCommands(looked).empty());
  // The note goes to standard error, which leaves standard output with the command lines alone for
  // the exact comparison below.
  EXPECT_NE(dry.err.find("command lines printed, nothing sent"), std::string::npos) << dry.err;

  ASSERT_EQ(Run(written, {"restore", file}).code, 0);
  std::string sent;
  for (const std::string& line : SetCommands(written)) sent += line + "\n";
  EXPECT_EQ(dry.out, sent);
  // Two empty texts would be equal as well.
  EXPECT_FALSE(sent.empty());
}

TEST_F(RoundTrip, ARefusedCommandStopsTheRestoreAndSaysWhatWasWritten) {
  sim::SimServer& source = Serve();
  Unfactory(source);
  const std::string file = folder.File("k58ta.json");
  ASSERT_EQ(Run(source, {"backup", file}).code, 0);
  sim::SimConfig refusing;
  // The wildcard refuses the command whatever value the backup holds. Only the target has this
  // fault, so making the backup is unaffected.
  refusing.faults.emplace_back("AT$A8=*", sim::Fault::Action::Error);
  sim::SimServer& target = Serve(refusing);

  const CliResult restore = Run(target, {"restore", file});
  EXPECT_EQ(restore.code, cli::kExitAdapterError);
  // The refused line is recorded too. Its being the last shows that nothing was sent after the
  // refusal.
  const std::vector<std::string> commands = SetCommands(target);
  ASSERT_FALSE(commands.empty());
  EXPECT_TRUE(commands.back().starts_with("AT$A8=")) << commands.back();
  EXPECT_NE(restore.err.find("refused " + commands.back()), std::string::npos) << restore.err;
  EXPECT_NE(restore.out.find("ＴＥＬ１ポート設定: 2 of its commands accepted, then the adapter "
                             "refused " +
                             commands.back()),
            std::string::npos)
      << restore.out;
  EXPECT_NE(restore.out.find("ＴＥＬ２ポート設定: not written"), std::string::npos) << restore.out;
}

TEST_F(RoundTrip, AnUnsoundFileSendsNothingAtAll) {
  sim::SimServer& source = Serve();
  const std::string file = folder.File("k58ta.json");
  ASSERT_EQ(Run(source, {"backup", file}).code, 0);
  const std::string sound = test::TempFolder::Read(file);
  // Works on a fresh copy, so each case carries one defect. If the pattern is missing, for
  // instance after a change of the file's layout, the check names it and the replace then throws,
  // so no case runs on an unaltered file.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = sound;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // The doubled backslash puts a JSON escape in the file, which decodes to a carriage return; sent
  // as it is, that would end the line and make AT&F a command of its own. In the last case, the 9
  // characters replaced are the key, colon, space and opening quote, so the final entry's kind
  // gains a leading x.
  const struct {
    const char* name;
    std::string text;
    // What must follow the file's name in the message: a line for text that does not parse, an
    // entry for text that parses but does not hold up.
    const char* place;
  } cases[] = {
      {"cut short", sound.substr(0, sound.size() - 40), "line "},
      {"a command smuggled into a number",
       replaced("\"$E1\": {\n      \"kind\": \"text\",\n      \"value\": \"\"",
                "\"$E1\": {\n      \"kind\": \"text\",\n      \"value\": \"1\\rAT&F\""),
       "entries[\"$E1\"].value"},
      {"no such option",
       replaced("\"$A8\": {\n      \"kind\": \"digit\",\n      \"value\": 0",
                "\"$A8\": {\n      \"kind\": \"digit\",\n      \"value\": 5"),
       "entries[\"$A8\"].value"},
      {"unknown register", replaced("\"$A8\"", "\"$A88\""), "entries[\"$A88\"]"},
      {"the last entry bad, the first ones sound",
       std::string(sound).replace(sound.rfind("\"kind\": \""), 9, "\"kind\": \"x"), "entries[\""},
  };
  // One target serves all the cases, so the check after the loop covers every run.
  sim::SimServer& target = Serve();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bad = folder.Write("bad.json", c.text);
    for (const char* command : {"restore", "diff"}) {
      const CliResult result = Run(target, {command, bad});
      EXPECT_EQ(result.code, cli::kExitFileError);
      EXPECT_NE(result.err.find(bad + ": " + c.place), std::string::npos) << result.err;
    }
  }
  // The whole transcript is empty, not just the set commands: the file is judged before the
  // adapter is asked anything, even for its identification.
  EXPECT_TRUE(target.Transcript().empty());
}

}  // namespace
}  // namespace k58
