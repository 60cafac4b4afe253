/*
 * Checks ParseCliOptions as a plain step from an argument list to a CliOptions, with no device or
 * clock involved. Tables of argument lists drive most of the tests: accepted lines are compared
 * field by field, refused ones by their whole message in both languages. The last test walks the
 * Commands() table itself, which holds a command's row and the parser to each other.
 */
#include <gtest/gtest.h>

#include "cli/CliOptions.h"
#include "cli/Commands.h"

namespace k58::cli {
namespace {

// The rows also settle precedence. A repeated --port keeps the last value, so 1 then 2 gives 2. An
// option's value is not taken for the command: in "--trace show -- diff --json" the trace is show,
// the command is diff and, being past the "--", --json is the file.
TEST(CliOptions, ReadsEveryCommandWithItsOptionsBeforeOrAfterIt) {
  const struct {
    std::vector<std::string> args;
    std::string command;
    std::string file;
    std::optional<int> port;
    std::string device;
    // From here on the members have initializers, so a row may stop after the device and expect
    // the defaults. The values are positional: the row that checks noBackup has to spell out
    // false, false and an empty trace first.
    bool json = false;
    bool dryRun = false;
    std::string trace = {};
    bool noBackup = false;
  } cases[] = {
      {{"show"}, "show", "", std::nullopt, ""},
      {{"show", "--json", "--port", "3"}, "show", "", 3, "", true},
      {{"--device", "/dev/ttyUSB0", "backup", "a.json"},
       "backup",
       "a.json",
       std::nullopt,
       "/dev/ttyUSB0"},
      {{"restore", "b.json", "--dry-run", "--port=9"}, "restore", "b.json", 9, "", false, true},
      {{"--trace", "t.txt", "diff", "c.json"},
       "diff",
       "c.json",
       std::nullopt,
       "",
       false,
       false,
       "t.txt"},
      {{"restore", "--", "-odd-name.json"}, "restore", "-odd-name.json", std::nullopt, ""},
      // "--" ends the options, not the words before the command.
      {{"--", "show"}, "show", "", std::nullopt, ""},
      {{"--port", "2", "--", "backup", "-odd.json"}, "backup", "-odd.json", 2, ""},
      {{"--trace", "show", "--", "diff", "--json"}, "diff", "--json", std::nullopt, "", false,
       false, "show"},
      {{"--port", "1", "--port", "2", "info"}, "info", "", 2, ""},
      {{"store"}, "store", "", std::nullopt, ""},
      {{"charges"}, "charges", "", std::nullopt, ""},
      {{"log"}, "log", "", std::nullopt, ""},
      {{"ports"}, "ports", "", std::nullopt, ""},
      {{"ports", "--json"}, "ports", "", std::nullopt, "", true},
      {{"backups"}, "backups", "", std::nullopt, ""},
      // --json is one spelling for every command, after it or before it.
      {{"info", "--json"}, "info", "", std::nullopt, "", true},
      {{"--json", "store"}, "store", "", std::nullopt, "", true},
      {{"diff", "c.json", "--json"}, "diff", "c.json", std::nullopt, "", true},
      {{"backups", "--json"}, "backups", "", std::nullopt, "", true},
      {{"restore", "b.json", "--json", "--dry-run"},
       "restore",
       "b.json",
       std::nullopt,
       "",
       true,
       true},
      {{"restore", "--no-backup", "b.json"},
       "restore",
       "b.json",
       std::nullopt,
       "",
       false,
       false,
       "",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Made anew for each row, so a field set by an earlier row cannot make a later one pass.
    CliOptions options;
    std::string error;
    // A refused row ends the whole test here, since the fields of a failed parse would say nothing
    // about where its options land.
    ASSERT_TRUE(ParseCliOptions(c.args, Language::English, options, error)) << error;
    EXPECT_EQ(options.command, c.command);
    EXPECT_EQ(options.file, c.file);
    EXPECT_EQ(options.port, c.port);
    EXPECT_EQ(options.device, c.device);
    EXPECT_EQ(options.json, c.json);
    EXPECT_EQ(options.dryRun, c.dryRun);
    EXPECT_EQ(options.trace, c.trace);
    EXPECT_EQ(options.noBackup, c.noBackup);
  }
}

// The flags of the commands that write only what differs, reset and clear.
TEST(CliOptions, ReadsApplyResetAndTheClearingWithTheirFlags) {
  // Each row states all five flags, so one that lands in another's field shows up: "apply a.json
  // --no-store --dry-run" expects the first two true and the other three false. The "log --clear"
  // row shows that a clearing parses without --yes; the need runs the other way, from --yes to
  // --clear.
  const struct {
    std::vector<std::string> args;
    std::string command;
    bool dryRun, noStore, noBackup, clear, yes;
  } cases[] = {
      {{"apply", "a.json"}, "apply", false, false, false, false, false},
      {{"apply", "a.json", "--no-store", "--dry-run"}, "apply", true, true, false, false, false},
      {{"apply", "--no-backup", "a.json"}, "apply", false, false, true, false, false},
      {{"reset", "--yes", "--no-backup"}, "reset", false, false, true, false, true},
      {{"charges", "--clear", "--yes"}, "charges", false, false, false, true, true},
      {{"log", "--clear"}, "log", false, false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CliOptions options;
    std::string error;
    ASSERT_TRUE(ParseCliOptions(c.args, Language::English, options, error)) << error;
    EXPECT_EQ(options.command, c.command);
    EXPECT_EQ(options.dryRun, c.dryRun);
    EXPECT_EQ(options.noStore, c.noStore);
    EXPECT_EQ(options.noBackup, c.noBackup);
    EXPECT_EQ(options.clear, c.clear);
    EXPECT_EQ(options.yes, c.yes);
  }
}

TEST(CliOptions, ReadsUpdateWithItsFileAndKeepSettingsInAnyOrder) {
  // The first list names its type because the loop deduces its element type from it; the bare
  // braces that follow could not supply one.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"update", "FW.BIN", "--keep-settings"},
        {"update", "--keep-settings", "FW.BIN"},
        {"--json", "update", "--keep-settings", "--", "FW.BIN"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    CliOptions options;
    std::string error;
    ASSERT_TRUE(ParseCliOptions(args, Language::English, options, error)) << error;
    EXPECT_EQ(options.command, "update");
    EXPECT_EQ(options.file, "FW.BIN");
    EXPECT_TRUE(options.keepSettings);
  }
  // The counterpart of the loop: a parser that set keepSettings for any update would pass above
  // and fail here.
  CliOptions plain;
  std::string error;
  ASSERT_TRUE(ParseCliOptions({"update", "FW.BIN"}, Language::English, plain, error));
  EXPECT_FALSE(plain.keepSettings);
}

TEST(CliOptions, RefusesWhatItDoesNotUnderstandInTheUsersLanguage) {
  // Several rows sit right at an edge. Ports 0 and 10 are refused, while the first test accepts 9.
  // The speed 09600 is refused although it equals 9600 as a number, so the spelling counts too. In
  // "update --keep-settings" the flag is not taken for the missing file, and in "-- --json show"
  // the word after "--" is read as a command, which --json is not.
  const struct {
    std::vector<std::string> args;
    std::string english;
    std::string japanese;
  } cases[] = {
      {{}, "no command given", "コマンドが指定されていません"},
      {{"frobnicate"}, "unknown argument: frobnicate", "不明な引数です: frobnicate"},
      {{"show", "--bogus"}, "unknown argument: --bogus", "不明な引数です: --bogus"},
      {{"show", "extra"}, "unknown argument: extra", "不明な引数です: extra"},
      {{"backup"}, "backup needs a value", "backup には値が必要です"},
      {{"show", "--port"}, "--port needs a value", "--port には値が必要です"},
      {{"--port", "10", "show"}, "bad value for --port: 10", "--port の値が正しくありません: 10"},
      {{"--port", "0", "show"}, "bad value for --port: 0", "--port の値が正しくありません: 0"},
      {{"--port", "2", "--device", "/dev/x", "show"},
       "--port and --device cannot be used together",
       "--port と --device は同時に指定できません"},
      {{"show", "info"}, "unknown argument: info", "不明な引数です: info"},
      {{"backup", "a.json", "--no-backup"},
       "unknown argument: --no-backup",
       "不明な引数です: --no-backup"},
      {{"apply"}, "apply needs a value", "apply には値が必要です"},
      {{"restore", "a.json", "--no-store"},
       "unknown argument: --no-store",
       "不明な引数です: --no-store"},
      {{"show", "--clear"}, "unknown argument: --clear", "不明な引数です: --clear"},
      {{"store", "--yes"}, "unknown argument: --yes", "不明な引数です: --yes"},
      {{"update"}, "update needs a value", "update には値が必要です"},
      {{"update", "--keep-settings"}, "update needs a value", "update には値が必要です"},
      // --yes confirms a clearing; alone it would confirm nothing.
      {{"charges", "--yes"},
       "charges --yes: --yes goes with --clear (charges --clear --yes); without it nothing is "
       "asked",
       "charges --yes: --yes は --clear と共に指定します（charges --clear --yes）。--clear が"
       "なければ確認はありません"},
      {{"log", "--yes", "--json"},
       "log --yes: --yes goes with --clear (log --clear --yes); without it nothing is asked",
       "log --yes: --yes は --clear と共に指定します（log --clear --yes）。--clear が"
       "なければ確認はありません"},
      {{"--", "--json", "show"}, "unknown argument: --json", "不明な引数です: --json"},
      {{"--speed", "1200", "info"},
       "bad value for --speed: 1200; the adapter's speeds are 230400, 115200, 57600, 38400, "
       "19200, 9600",
       "--speed の値が正しくありません: 1200（ＴＡの速度は 230400, 115200, 57600, 38400, 19200, "
       "9600）"},
      {{"info", "--speed", "09600"},
       "bad value for --speed: 09600; the adapter's speeds are 230400, 115200, 57600, 38400, "
       "19200, 9600",
       "--speed の値が正しくありません: 09600（ＴＡの速度は 230400, 115200, 57600, 38400, "
       "19200, 9600）"},
      {{"apply", "a.json", "--keep-settings"},
       "unknown argument: --keep-settings",
       "不明な引数です: --keep-settings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    for (Language language : {Language::English, Language::Japanese}) {
      // Fresh for each language, so an English message left in the string cannot be mistaken for
      // the result of the Japanese run.
      CliOptions options;
      std::string error;
      // This does not stop the test, so a row that parses by mistake still lets the other language
      // and the remaining rows be checked.
      EXPECT_FALSE(ParseCliOptions(c.args, language, options, error));
      EXPECT_EQ(error, language == Language::English ? c.english : c.japanese);
    }
  }
}

TEST(CliOptions, ASpeedIsOneOfTheSearchesBeforeOrAfterTheCommand) {
  // The value may be a word of its own or follow an equals sign; both must arrive as the number
  // 9600.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--speed", "9600", "info"}, {"info", "--speed=9600"}}) {
    CliOptions options;
    std::string error;
    ASSERT_TRUE(ParseCliOptions(args, Language::English, options, error)) << error;
    EXPECT_EQ(options.speed, 9600);
  }
  // Without --speed the field stays empty instead of holding a default number, which keeps "no
  // speed named" apart from a speed the user chose.
  CliOptions none;
  std::string error;
  ASSERT_TRUE(ParseCliOptions({"info"}, Language::English, none, error)) << error;
  EXPECT_EQ(none.speed, std::nullopt);
}

TEST(CliOptions, HelpAndVersionNeedNothingElse) {
  // Help lifts the usual demands: "--help" alone has no command, which an empty list is refused
  // for, and "restore --help" names no file.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"restore", "--help"}}) {
    CliOptions options;
    std::string error;
    ASSERT_TRUE(ParseCliOptions(args, Language::English, options, error)) << error;
    EXPECT_TRUE(options.help);
  }
  CliOptions options;
  std::string error;
  ASSERT_TRUE(ParseCliOptions({"--version"}, Language::English, options, error)) << error;
  EXPECT_TRUE(options.version);
}

// Each command takes exactly the options its row lists, each landing in its
// own field, and the others are refused by name.
TEST(CliOptions, EveryCommandTakesTheOptionsOfItsRowAndNoOthers) {
  // Ties a flag's spelling to its bit in a command's options and, through a pointer to member, to
  // the field it must set, so one loop can check any pairing. A flag added to the parser is
  // covered here once it has a row.
  const struct {
    const char* name;
    CommandOption bit;
    bool CliOptions::*field;
  } flags[] = {
      {"--dry-run", kDryRun, &CliOptions::dryRun},
      {"--no-backup", kNoBackup, &CliOptions::noBackup},
      {"--no-store", kNoStore, &CliOptions::noStore},
      {"--keep-settings", kKeepSettings, &CliOptions::keepSettings},
      {"--clear", kClear, &CliOptions::clear},
      {"--yes", kYes, &CliOptions::yes},
  };
  for (const CommandSpec& command : Commands()) {
    std::vector<std::string> named = {std::string(command.name)};
    // The file is supplied where the command takes one, so that a refusal cannot come from a
    // missing file instead of the flag under test.
    if (command.takesFile) named.push_back("f.json");
    for (const auto& flag : flags) {
      SCOPED_TRACE(std::string(command.name) + " " + flag.name);
      std::vector<std::string> args = named;
      // A clearing command's --yes confirms its --clear.
      if (flag.bit == kYes && (command.options & kClear)) args.push_back("--clear");
      // The flag goes last. For charges and --yes the line becomes "charges --clear --yes", while
      // a command without kClear, such as reset, gets "reset --yes".
      args.push_back(flag.name);
      CliOptions options;
      std::string error;
      const bool taken = ParseCliOptions(args, Language::English, options, error);
      EXPECT_EQ(taken, (command.options & flag.bit) != 0) << error;
      // This holds for refusals as well: a flag the command does not take must leave its field
      // false.
      EXPECT_EQ(options.*flag.field, taken);
      if (taken) {
        EXPECT_EQ(options.file, command.takesFile ? "f.json" : "");
      } else {
        // The exact text proves that the flag itself was refused, not some other part of the line.
        EXPECT_EQ(error, std::string("unknown argument: ") + flag.name);
      }
    }
  }
}

}  // namespace
}  // namespace k58::cli
