// The windows' file menu and k58ta on the same files, against simulated
// adapters over ptys: a file saved from the menu and restored by k58ta, and
// one backed up by k58ta and restored from the menu, leave the adapters with
// the same registers.
#include <gtest/gtest.h>

#include <QAction>

#include "../cli/CliPtyRig.h"
#include "UiRig.h"
#include "image/ReadSettingsImage.h"
#include "shell/FileDialog.h"
#include "shell/Main.h"
#include "support/TempBackups.h"

namespace k58 {
namespace {

// The setup utility on one simulated adapter after start-up: its port open,
// its settings read, its main window shown.
struct Utility {
  explicit Utility(sim::SimServer& adapter) {
    const sim::SimConfig config = adapter.Config();
    EXPECT_TRUE(device.Open(adapter.SlavePath()) && session.port.PreparePort() &&
                session.port.SetPortSpeed(config.baud));
    session.link.EchoOn = config.echo;
    session.link.VerboseCodes = config.verboseCodes;
    session.AdapterMode = kNormal;
    EXPECT_TRUE(ReadSettingsImage(session.link, session.image));
    main.show();
  }
  ~Utility() {
    session.AdapterMode = kNotConnected;  // no question at closing
    main.close();
    Settle();
  }
  void Trigger(const char* action) {
    main.findChild<QAction*>(QLatin1String(action))->trigger();
    Settle();
  }

  TermiosDevice device;
  UnpausedClock clock;
  NoEventPump events;
  Session session{device, clock, events};
  RecordingMessages messages;
  RecordingHelp help;
  TempBackups kept;
  AppContext ctx{session, messages, help, kept.backups};
  Main main{ctx};
};

class FileMenuAndK58ta : public test::CliPtyRig {
 protected:
  // Every register either adapter's firmware has, alike on both.
  static void ExpectSameRegisters(const SettingsImage& a, const SettingsImage& b) {
    std::size_t compared = 0;
    for (const EntryDefinition& entry : SettingsImage::Entries()) {
      if (!ReadOutFills(entry.reg, a.RomVersion)) continue;
      EXPECT_TRUE(a.SameValue(b, entry.reg)) << entry.reg;
      ++compared;
    }
    EXPECT_GT(compared, 100u);
  }
};

TEST_F(FileMenuAndK58ta, SavedFromTheMenuAndRestoredByK58ta) {
  sim::SimServer& source = Serve();
  sim::SimServer& target = Serve();
  Unfactory(source);
  const std::string file = folder.File("from-the-menu.json");
  {
    Utility utility(source);
    FileDialog::Instance().SetNextFileName(QString::fromStdString(file));
    utility.Trigger("FILE_SAVE");
    ASSERT_EQ(utility.messages.shown.size(), 1u);
    EXPECT_EQ(utility.messages.shown[0].title, "設定をファイルに保存");
  }
  const test::CliResult restore = Run(target, {"restore", file});
  ASSERT_EQ(restore.code, 0) << restore.err;
  ExpectSameRegisters(ReadBack(target), ReadBack(source));
}

TEST_F(FileMenuAndK58ta, BackedUpByK58taAndRestoredFromTheMenu) {
  sim::SimServer& source = Serve();
  sim::SimServer& target = Serve();
  Unfactory(source);
  const std::string file = folder.File("from-k58ta.json");
  ASSERT_EQ(Run(source, {"backup", file}).code, 0);
  {
    Utility utility(target);
    FileDialog::Instance().SetNextFileName(QString::fromStdString(file));
    const WhenShown agree("RestoreDiff", [](QWidget* w) { ClickButton(w, "Command1"); });
    utility.Trigger("FILE_RESTORE");
    ASSERT_EQ(utility.messages.shown.size(), 1u);
    EXPECT_EQ(utility.messages.shown[0].text, "設定をファイルから復元しました。");
    // The dialogs now show what the adapter holds.
    SettingsImage adapter;
    ASSERT_TRUE(ReadSettingsImage(utility.session.link, adapter));
    ExpectSameRegisters(utility.session.image, adapter);
  }
  ExpectSameRegisters(ReadBack(target), ReadBack(source));
}

}  // namespace
}  // namespace k58
