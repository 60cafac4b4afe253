/*
 * Checks the program around the dialogs: how the command line is read, which Qt platform is
 * chosen, how demo adapters are started and found through the K58TA_COM variables, and how the
 * windows are rendered to pictures. The demo tests share the process environment, so each first
 * sets up a PortVariables, which clears the variables and restores them at the end. Demos started
 * one after another in a test must also have the variables cleared between them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "../startup/TempDir.h"
#include "UiRig.h"
#include "app/Demo.h"
#include "app/Dialogs.h"
#include "app/Screenshots.h"
#include "image/ReadSettingsImage.h"
#include "platform/SerialDevices.h"
#include "settings/AdapterId.h"
#include "shell/ChildDialog.h"
#include "shell/HelpWindow.h"
#include "shell/Main.h"
#include "support/SimLine.h"

namespace k58 {
namespace {

// A bare --demo means version 1.60 and keeps earlier adapters, while a version after the equals
// sign also asks for fresh ones. Options that need a demo, --transcript and --fail-update, are
// errors without it; --trace stands alone.
TEST(CommandLine, ReadsDemoAndScreenshotOptions) {
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> demo;
    std::optional<std::string> dir;
    bool error;
    std::string transcript = {};
    std::string trace = {};
    bool fresh = false;
    bool failUpdate = false;
  } cases[] = {
      {{}, std::nullopt, std::nullopt, false},
      {{"--demo"}, "1.60", std::nullopt, false},
      {{"--demo=0.00"}, "0.00", std::nullopt, false, {}, {}, true},
      {{"--demo", "--fail-update"}, "1.60", std::nullopt, false, {}, {}, false, true},
      {{"--fail-update"}, std::nullopt, std::nullopt, true},
      {{"--demo="}, "", std::nullopt, true},
      {{"--screenshots", "out"}, std::nullopt, "out", false},
      {{"--demo=1.40", "--screenshots=shots"}, "1.40", "shots", false, {}, {}, true},
      {{"--screenshots"}, std::nullopt, std::nullopt, true},
      {{"--bogus"}, std::nullopt, std::nullopt, true},
      {{"--demo", "--transcript", "wire.txt"}, "1.60", std::nullopt, false, "wire.txt"},
      {{"--transcript", "wire.txt"}, std::nullopt, std::nullopt, true},
      {{"--demo", "--transcript"}, std::nullopt, std::nullopt, true},
      {{"--trace", "lines.txt"}, std::nullopt, std::nullopt, false, "", "lines.txt"},
      {{"--demo", "--trace=t.txt"}, "1.60", std::nullopt, false, "", "t.txt"},
      {{"--trace"}, std::nullopt, std::nullopt, true},
      {{"--demo", "stray"}, std::nullopt, std::nullopt, true},
  };
  for (const auto& c : cases) {
    const CommandLine options = ParseCommandLine(c.args);
    EXPECT_EQ(!options.error.empty(), c.error);
    // A refused command line is checked for its error only, so the other columns of such a row do
    // not count, like the empty version listed for "--demo=".
    if (c.error) continue;
    EXPECT_EQ(options.demoVersion, c.demo);
    EXPECT_EQ(options.screenshotDir, c.dir);
    EXPECT_EQ(options.transcriptFile, c.transcript);
    EXPECT_EQ(options.traceFile, c.trace);
    EXPECT_EQ(options.demoFresh, c.fresh);
    EXPECT_EQ(options.failUpdate, c.failUpdate);
  }
}

// On a Wayland session with XWayland the windows run on X, so that their
// places hand over; a platform the user names always wins, and Qt's own
// "-platform" is left to Qt, not refused as unknown.
TEST(CommandLine, ChoosesXWaylandUnlessThePlatformIsNamed) {
  const struct {
    std::vector<std::string> args;
    const char* qpa;
    const char* wayland;
    const char* display;
    std::optional<std::string> platform;
  } cases[] = {
      {{}, nullptr, "wayland-0", ":0", "xcb"},
      {{"--demo"}, "", "wayland-0", ":1", "xcb"},
      {{}, "wayland", "wayland-0", ":0", std::nullopt},
      {{"-platform", "wayland"}, nullptr, "wayland-0", ":0", std::nullopt},
      {{"--platform=wayland"}, nullptr, "wayland-0", ":0", std::nullopt},
      {{}, nullptr, "wayland-0", nullptr, std::nullopt},  // no XWayland
      {{}, nullptr, "wayland-0", "", std::nullopt},
      {{}, nullptr, nullptr, ":0", std::nullopt},  // X11 as it is
      {{}, nullptr, "", ":0", std::nullopt},
  };
  // The name of the case is its first argument or, without arguments, the platform variable, with
  // "-" for unset.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string(c.qpa ? c.qpa : "-") : c.args[0]);
    const CommandLine options = ParseCommandLine(c.args);
    ASSERT_TRUE(options.error.empty()) << options.error;
    // The answer is xcb only if neither the arguments nor the variable name a platform and both
    // displays are set and not empty. An empty platform variable counts as unnamed, as in the
    // second row.
    EXPECT_EQ(DefaultPlatform(options, c.qpa, c.wayland, c.display), c.platform);
  }
  // The option takes the next argument as its value, so "xcb" is not refused as a stray word.
  const CommandLine named = ParseCommandLine({"--demo", "-platform", "xcb"});
  EXPECT_EQ(named.platform, "xcb");
  EXPECT_EQ(named.demoVersion, "1.60");
  EXPECT_FALSE(ParseCommandLine({"-platform"}).error.empty());
  // So is "-style": a style the user names wins over the windows' Fusion.
  EXPECT_EQ(ParseCommandLine({"-style", "Windows", "--demo"}).style, "Windows");
  EXPECT_EQ(ParseCommandLine({"--style=kvantum"}).style, "kvantum");
  EXPECT_EQ(ParseCommandLine({"--demo"}).style, std::nullopt);
  EXPECT_TRUE(ParseCommandLine({"-style", "fusion"}).error.empty());
  EXPECT_FALSE(ParseCommandLine({"-style"}).error.empty());
}

// Clears K58TA_COM1 to 9 for a test and puts them back afterwards.
class PortVariables {
 public:
  PortVariables() {
    for (int n = 1; n <= 9; ++n) {
      const std::string name = "K58TA_COM" + std::to_string(n);
      const char* value = std::getenv(name.c_str());
      // The value is copied before the variable is removed, because the pointer from getenv need
      // not stay valid afterwards. An empty optional records that the variable was unset, which
      // differs from set but empty.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name.c_str());
    }
  }
  // Variables that were unset before are removed again, so ports mapped by a demo do not leak into
  // later tests. Declared first in a test, the object is destroyed last, after the demos.
  ~PortVariables() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DemoAdapters, MapEveryPortWithoutItsOwnDevice) {
  PortVariables ports;
  ::setenv("K58TA_COM3", "/dev/ttyUSB7", 1);
  // Started with COM3 already set, as a user would set it for a real adapter; the demo must fill
  // in the other ports and leave that one alone.
  DemoAdapters demo;
  std::string error;
  DemoSetup setup;
  setup.version = "1.20";
  ASSERT_TRUE(demo.Start(setup, error)) << error;
  EXPECT_STREQ(std::getenv("K58TA_COM3"), "/dev/ttyUSB7");
  for (int n : {1, 2, 4, 9}) {
    const char* path = std::getenv(("K58TA_COM" + std::to_string(n)).c_str());
    ASSERT_TRUE(path);
    EXPECT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(path))) << path;
  }
  // Each port needs an adapter of its own, not one shared by all.
  EXPECT_STRNE(std::getenv("K58TA_COM1"), std::getenv("K58TA_COM2"));
}

// What the demo adapter on COM1 reports as its firmware.
std::string DemoFirmware() {
  TermiosDevice device;
  UnpausedClock clock;
  NoEventPump events;
  Session session(device, clock, events);
  // A failure at any step returns a text without a ROM version, so the callers' searches fail
  // instead of matching by accident.
  if (!session.OpenComPort(1) || !session.port.PreparePort() || !session.port.SetPortSpeed(230400))
    return "no line";
  // Set by hand, since no connection is negotiated here.
  session.link.EchoOn = session.link.VerboseCodes = true;
  std::string text;
  session.link.QueryCommand("ATI3", text);
  session.port.ClosePort();
  return text;
}

// "--demo" finds the adapters as the last demo left them (an unfinished
// update here); "--demo=VERSION" starts with new ones.
TEST(DemoAdapters, KeepTheirFirmwareForTheNextDemoUnlessStartedAfresh) {
  PortVariables ports;
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  TempDir::Write(DemoAdapters::StateFile(folder, 1), "k58ta-sim state 1\nfirmware=0.00\n");
  // The order matters: the first start must find the state written above, and the second, fresh
  // one then discards it. Both ask for 1.40, so the 0.00 of the first can only come from the file.
  const struct {
    bool fresh;
    const char* reported;
  } starts[] = {{false, "ROM Version V0.00"}, {true, "ROM Version V1.40"}};
  for (const auto& start : starts) {
    DemoAdapters demo;
    DemoSetup setup;
    setup.version = "1.40";
    setup.stateDir = folder;
    setup.fresh = start.fresh;
    std::string error;
    ASSERT_TRUE(demo.Start(setup, error)) << error;
    EXPECT_NE(DemoFirmware().find(start.reported), std::string::npos) << start.reported;
    // The next Start keeps any variable that is already set, as COM3 above shows, so these must go
    // or it would map none of its own adapters.
    for (int n = 1; n <= 9; ++n) ::unsetenv(("K58TA_COM" + std::to_string(n)).c_str());
  }
  // The old state must not survive a fresh start, or the next plain --demo would bring back the
  // unfinished update.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(DemoAdapters::StateFile(folder, 1))));
}

// Each demo adapter is reached by the same name in every demo from the same
// folder, a link to its pty that goes with the demo, so that the backups
// count it as one adapter; without a folder it is the pty itself.
TEST(DemoAdapters, KeepTheirNamesFromOneDemoToTheNext) {
  PortVariables ports;
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  std::vector<std::string> keys;
  for (int run = 0; run < 2; ++run) {
    std::string line, pty;
    {
      // The inner block ends the demo before the check that its link is gone; the link's path is
      // kept outside for that check.
      DemoAdapters demo;
      DemoSetup setup;
      setup.stateDir = folder;
      std::string error;
      ASSERT_TRUE(demo.Start(setup, error)) << error;
      line = std::getenv("K58TA_COM1");
      EXPECT_EQ(line, DemoAdapters::LineLink(folder, 1));
      pty = std::filesystem::read_symlink(line).string();
      EXPECT_TRUE(pty.starts_with("/dev/pts/")) << pty;
      // The setup names no version, so this is the default one.
      EXPECT_NE(DemoFirmware().find("ROM Version V1.60"), std::string::npos);
      // Worked out while the link still exists. The two runs may get different ptys, but their
      // keys must match.
      keys.push_back(AdapterKey(AdapterAsOpened(1, line, SystemSerialDevices())));
      for (int n = 1; n <= 9; ++n) ::unsetenv(("K58TA_COM" + std::to_string(n)).c_str());
    }
    EXPECT_FALSE(std::filesystem::is_symlink(line)) << "left behind: " << line;
  }
  EXPECT_EQ(keys[0], keys[1]);
  // The key names the demo port and not the pty behind it.
  EXPECT_EQ(keys[0], "k58ta_demo_COM1");

  DemoAdapters unnamed;
  std::string error;
  ASSERT_TRUE(unnamed.Start(DemoSetup{}, error)) << error;
  EXPECT_TRUE(std::string(std::getenv("K58TA_COM1")).starts_with("/dev/pts/"));
}

// Renders into the build folder, for looking at.
TEST(Screenshots, RenderEveryWindowToAPicture) {
  UiRig rig;
  ASSERT_TRUE(ReadSettingsImage(rig.session.link, rig.session.image));
  // Forgets the lines of the read-out, so the search for AT&F below sees only what the rendering
  // sent.
  rig.device.ClearRecord();
  QTemporaryDir helpDir;
  const QString outDir = QStringLiteral(K58_SCREENSHOT_DIR);
  // Pictures from an earlier run would otherwise satisfy the checks below.
  QDir(outDir).removeRecursively();
  QFile::copy(QStringLiteral(K58_SOURCE_DIR "/resources/K58TA.Hlp"),
              helpDir.filePath(QStringLiteral("K58TA.Hlp")));
  HelpWindow help({helpDir.path()});
  // Uses the rig's session, messages and backups but a real HelpWindow, because the help viewer is
  // rendered too.
  AppContext ctx{rig.session, rig.messages, help, rig.kept.backups};
  Main main(ctx);
  RegisterDialogs(main);
  // A stand-in while the real dialog of this button does not exist.
  if (!main.HasDialog(QStringLiteral("Command1")))
    main.RegisterDialog(QStringLiteral("Command1"), [](AppContext& c, QWidget* p) {
      auto* d = new ChildDialog(c, p, QStringLiteral("CommDat"), QStringLiteral("ポート共通設定"),
                                2, QStringLiteral("HELP_COMMDAT"), true);
      d->SetClientSize(557, 300);
      return d;
    });
  main.show();
  QStringList failed;
  const QStringList written = RenderScreenshots(main, help, outDir, failed);
  EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char(' ')).toStdString();
  for (const char* name :
       {"Main", "KIDOU", "ComSel", "INITIAL", "ShowPortError", "Save_question", "VERSION",
        "HelpViewer", "CommDat", "FILE_menu", "RestoreDiff", "RestoreProgress"}) {
    SCOPED_TRACE(name);
    const QImage image(QDir(outDir).filePath(QLatin1String(name) + QStringLiteral(".png")));
    // QImage is null when the file is missing or cannot be read, so this covers both.
    EXPECT_FALSE(image.isNull());
  }
  EXPECT_GE(written.size(), 9);
  const auto& sent = rig.device.Lines();  // rendering INITIAL did not reset the adapter
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "AT&F"), 0);
  EXPECT_TRUE(main.isVisible());  // the dialog gave the main window back
  rig.session.AdapterMode = kNotConnected;
  main.close();
}

}  // namespace
}  // namespace k58
