// k58ta-setup: the setup utility of the terminal adapter.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/Demo.h"
#include "app/Dialogs.h"
#include "app/Screenshots.h"
#include "link/LineTrace.h"
#include "platform/PortDevice.h"
#include "platform/RegularFile.h"
#include "platform/SystemClock.h"
#include "settings/AutoBackups.h"
#include "settings/FileIo.h"
#include "shell/Fonts.h"
#include "shell/HelpWindow.h"
#include "shell/Look.h"
#include "shell/Main.h"
#include "shell/MainStartup.h"
#include "shell/QtEventPump.h"
#include "shell/QtJapanese.h"
#include "shell/QtMessages.h"
#include "startup/ComPortFile.h"
#include "startup/StateFolder.h"

namespace {

constexpr const char* kUsage =
    "usage: k58ta-setup [--demo[=VERSION] [--fail-update] [--transcript FILE]]\n"
    "                   [--screenshots DIR] [--trace FILE] [--from-menu]\n"
    "       k58ta-setup --help | --version\n"
    "  --demo             every COMn without its own K58TA_COMn is a simulated adapter;\n"
    "                     each keeps its stored settings and firmware in\n"
    "                     k58ta-demo-COMn.state here, so the next --demo finds it again\n"
    "                     (firmware 1.60 the first time)\n"
    "  --demo=VERSION     the same with new adapters of that firmware version\n"
    "  --fail-update      the simulated adapters refuse a firmware update and are left\n"
    "                     unfinished (ROM Version V0.00)\n"
    "  --transcript FILE  the simulated adapters append every line they receive to FILE\n"
    "  --screenshots DIR  start against simulated adapters, render every window to\n"
    "                     DIR/<form>.png without a display, and exit\n"
    "  --trace FILE       record every line sent to and received from the adapter,\n"
    "                     with times, in FILE (to send along when something goes wrong)\n"
    "  --from-menu        started from the menu entry: COMPORT.DAT and the demo's files\n"
    "                     go to $XDG_STATE_HOME/k58ta (~/.local/state/k58ta), not here;\n"
    "                     so they do whenever the current folder is the home folder\n";

// Runs after the main window is shown. One window that could not be rendered is enough to turn the
// exit code into 1, though the names of those that failed are printed first and the rest are still
// written.
int RunScreenshots(k58::Main& main, k58::HelpWindow& help, const QString& dir, qint64 startupMs) {
  QStringList failed;
  const QStringList written = k58::RenderScreenshots(main, help, dir, failed);
  std::printf("main window after %lld ms; %lld windows rendered to %s\n",
              static_cast<long long>(startupMs), static_cast<long long>(written.size()),
              qPrintable(dir));
  for (const QString& name : failed) std::fprintf(stderr, "not rendered: %s\n", qPrintable(name));
  main.Context().session.AdapterMode = k58::kNotConnected;  // leave without the save question
  main.close();
  return failed.isEmpty() ? 0 : 1;
}

// --help, --version and arguments that make no sense end the program before
// anything starts: the exit status then, nothing to go on.
std::optional<int> AnswerAtOnce(const k58::CommandLine& options) {
  if (!options.error.empty()) {
    std::fprintf(stderr, "k58ta-setup: %s\n%s", options.error.c_str(), kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::puts("k58ta-setup " K58_VERSION);
    return 0;
  }
  return std::nullopt;
}

// Before QApplication exists, which reads it.
void ChooseQtPlatform(const k58::CommandLine& options) {
  if (options.screenshotDir && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Under Wayland the compositor places every window itself, so a dialog
  // could not take its parent's place; XWayland lets them hand over.
  if (const std::optional<std::string> platform =
          k58::DefaultPlatform(options, std::getenv("QT_QPA_PLATFORM"),
                               std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")))
    qputenv("QT_QPA_PLATFORM", platform->c_str());
}

void SetUpLook(const k58::CommandLine& options) {
  // Lets the desktop match the windows to the menu entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("k58ta-setup"));
  if (!options.style) k58::DrawInFusionWithDesktopColours();
  k58::InstallFontSubstitutions();
  if (!k58::InstallQtJapanese())
    std::fputs("k58ta-setup: Qt's Japanese translation is missing; some texts stay English\n",
               stderr);
  QApplication::setFont(k58::UiFont(k58::kPGothic, 9));
}

// Where the program keeps its files: COMPORT.DAT and the demo's adapters.
struct FilePlaces {
  std::string stateDir;     // empty: nowhere
  std::string comPortFile;  // empty: the last used port is not kept
};

// A menu start runs in the home folder, which is no place for our files;
// k58ta follows the same rule to find the last used port.
FilePlaces FindFilePlaces(bool fromMenu) {
  FilePlaces places{QFile::encodeName(QDir::currentPath()).toStdString(), k58::kComPortFileName};
  if (!k58::KeepsFilesInStateFolder(fromMenu)) return places;
  places.stateDir = k58::MenuStateFolder();
  if (!k58::MakeStateFolder(places.stateDir)) {
    std::fprintf(stderr, "k58ta-setup: cannot create %s; the last used port is not kept\n",
                 places.stateDir.empty() ? "$XDG_STATE_HOME/k58ta" : places.stateDir.c_str());
    places.stateDir.clear();
  }
  places.comPortFile =
      places.stateDir.empty() ? std::string() : places.stateDir + "/" + k58::kComPortFileName;
  return places;
}

// The simulated adapters of --demo and --screenshots; none otherwise.
bool StartDemo(const k58::CommandLine& options, const std::string& stateDir,
               k58::DemoAdapters& demo) {
  if (!options.demoVersion && !options.screenshotDir) return true;
  k58::DemoSetup setup;
  setup.version = options.demoVersion.value_or(k58::kDefaultDemoVersion);
  // Rendering windows must not change what a demo left behind.
  if (!options.screenshotDir) setup.stateDir = stateDir;
  setup.fresh = options.demoFresh;
  setup.failUpdate = options.failUpdate;
  setup.transcriptFile = options.transcriptFile;
  std::string error;
  if (demo.Start(setup, error)) return true;
  std::fprintf(stderr, "k58ta-setup: %s\n", error.c_str());
  return false;
}

bool StartTrace(const std::string& traceFile, k58::LineTrace& trace, k58::SerialPort& port) {
  if (traceFile.empty()) return true;
  k58::FileOpening opening;
  if (!trace.Open(k58::CreateRegularFile(traceFile, opening), "k58ta-setup")) {
    const std::string why = opening ? std::string(std::strerror(errno))
                                    : k58::FileFaultWords(opening, 0, k58::Language::English);
    std::fprintf(stderr, "k58ta-setup: cannot write %s: %s\n", traceFile.c_str(), why.c_str());
    return false;
  }
  port.SetObserver(&trace);
  return true;
}

// The main window over the session, from the adapter's search to the end.
int RunWindows(const k58::CommandLine& options, const std::string& comPortFile,
               k58::Session& session, const QElapsedTimer& sinceStart) {
  k58::QtMessages boxes;
  k58::PrintedMessages printed;
  const bool interactive = !options.screenshotDir;
  k58::Messages& messages = interactive ? static_cast<k58::Messages&>(boxes) : printed;
  const QString programDir = QCoreApplication::applicationDirPath();
  k58::HelpWindow help({QDir::currentPath(), programDir,
                        QDir(programDir).filePath(QStringLiteral(K58_DATA_FROM_BIN))});
  const k58::AutoBackups backups(k58::AutoBackups::DefaultFolder());
  // Screenshots keep the demo's readings apart from the user's history.
  std::optional<QTemporaryDir> shotHistory;
  if (!interactive) shotHistory.emplace();
  const k58::history::Keeper history(
      interactive ? k58::history::HistoryFolderBesideBackups(backups.Folder())
                  : shotHistory->filePath(QStringLiteral("history")).toStdString(),
      k58::LocalNow, k58::Language::Japanese);
  k58::AppContext ctx{session, messages, help, backups, &history};

  k58::Main main(ctx);
  k58::RegisterDialogs(main);
  if (!k58::LoadMain(main, comPortFile, interactive)) return interactive ? 0 : 1;
  main.show();
  main.activateWindow();
  if (options.screenshotDir)
    return RunScreenshots(main, help, QString::fromStdString(*options.screenshotDir),
                          sinceStart.elapsed());
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  const k58::CommandLine options =
      k58::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const std::optional<int> status = AnswerAtOnce(options)) return *status;
  ChooseQtPlatform(options);

  k58::RemoveTemporariesOnSignal();
  QApplication app(argc, argv);
  SetUpLook(options);
  const FilePlaces places = FindFilePlaces(options.fromMenu);
  k58::DemoAdapters demo;
  if (!StartDemo(options, places.stateDir, demo)) return 1;

  k58::PortDevice device;
  k58::SystemClock clock;
  k58::QtEventPump events;
  k58::LineTrace trace(clock);  // outlives the session that reports to it
  k58::Session session(device, clock, events);
  if (!StartTrace(options.traceFile, trace, session.port)) return 1;
  return RunWindows(options, places.comPortFile, session, sinceStart);
}
