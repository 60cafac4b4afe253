// A long session against the simulated adapter over a pty: every dialog the
// main window opens is opened, changed and registered, every window the
// display menu opens is opened, the charges and the log cleared, and closed,
// round after round. Prints the peak resident memory after round 10 and after
// the last round, and the top-level widgets still alive. Goal: under 2 MB of growth, none left.
//
//   bench_soak [rounds]   (default 500)
//   SOAK_SKIP_CLEANUP=1 heaptrack bench_soak N   (what is held at the end)
#include <malloc.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/Dialogs.h"
#include "dialogs/SettingsDialog.h"
#include "image/ReadSettingsImage.h"
#include "shell/Fonts.h"
#include "shell/Main.h"
#include "support/SimLine.h"

namespace k58 {
namespace {

struct CountedBoxes : Messages {
  int shown = 0;
  void Show(StandardBox, int) override { ++shown; }
  Answer Ask(const std::string&, const std::string&, Buttons) override {
    ++shown;
    return Answer::Ok;  // clear the counters and the log when asked
  }
  void Inform(const std::string&, const std::string&) override { ++shown; }
};

struct NoHelp : HelpViewer {
  void ShowContext(int) override {}
  void Quit() override {}
};

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Bytes the allocator has handed out and not had back: what grows when
// something is kept, unlike the resident size, which also holds the
// allocator's free but unreturned pages.
long HeapInUseKb() { return static_cast<long>(mallinfo2().uordblks / 1024); }

void Settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Something the user would change: one option and one check box, a
// different one each round.
void Change(QWidget& dialog, int round) {
  QList<QRadioButton*> options = dialog.findChildren<QRadioButton*>();
  if (!options.empty()) {
    QRadioButton* option = options[round % options.size()];
    if (option->isEnabled()) option->click();
  }
  QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
  if (!boxes.empty() && boxes.front()->isEnabled()) boxes.front()->click();
}

int Run(int rounds) {
  SimLine line;
  if (!line.Connect(sim::SimConfig{})) {
    std::fprintf(stderr, "no simulated adapter on a pty\n");
    return 1;
  }
  Session& session = line.session;
  session.AdapterMode = kNormal;
  if (!ReadSettingsImage(session.link, session.image)) {
    std::fprintf(stderr, "read-out failed\n");
    return 1;
  }
  CountedBoxes boxes;
  NoHelp help;
  // Nothing here overwrites the settings, so nothing is kept.
  const AutoBackups backups("");
  AppContext ctx{session, boxes, help, backups};
  Main main(ctx);
  RegisterDialogs(main);
  main.show();

  long afterTen = 0;
  long heapAfterTen = 0;
  std::size_t linesSent = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 1; round <= rounds; ++round) {
    for (const auto& [button, open] : main.Dialogs()) {
      if (button == QLatin1String("Command8")) continue;  // an update ends the program
      ChildDialog* dialog = main.OpenDialog(button);
      if (!dialog) continue;
      if (auto* settings = qobject_cast<SettingsDialog*>(dialog)) {
        Change(*settings, round);
        settings->Register();
      } else {
        for (const NestedDialog& nested : NestedDialogs()) {
          ChildDialog* child = nested.open(ctx, dialog);
          if (!child) continue;
          child->OpenAtParent();
          Settle();
          // The charges and the log are cleared too (the question says yes).
          if (child->objectName() == QLatin1String("Kakin") ||
              child->objectName() == QLatin1String("Kousin")) {
            if (auto* clear = child->findChild<QPushButton*>(QStringLiteral("Command1")))
              clear->click();
            Settle();
          }
          child->close();
          Settle();
        }
        dialog->close();
      }
      Settle();
    }
    // The simulated adapter runs in this process: its transcript must not
    // count as the utility's growth.
    linesSent += line.server->Transcript().size();
    line.server->ClearTranscript();
    if (round == 10) {
      afterTen = PeakRssKb();
      heapAfterTen = HeapInUseKb();
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long atEnd = PeakRssKb();
  int alive = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != &main && !w->inherits("QMenu")) ++alive;
  }
  std::printf("rounds %d in %.1f s, %zu lines sent\n", rounds, seconds, linesSent);
  std::printf("peak RSS after round 10: %ld KiB\n", afterTen);
  std::printf("peak RSS after round %d: %ld KiB\n", rounds, atEnd);
  std::printf("growth: %ld KiB (goal: under 2048)\n", atEnd - afterTen);
  const long heapAtEnd = HeapInUseKb();
  std::printf("heap in use after round 10: %ld KiB, after round %d: %ld KiB (%+ld KiB)\n",
              heapAfterTen, rounds, heapAtEnd, heapAtEnd - heapAfterTen);
  std::printf("top-level widgets left besides the main window: %d (goal: 0)\n", alive);
  std::printf("boxes shown: %d\n", boxes.shown);
  // For a heap profiler: leave without running destructors, so that what the
  // session still holds shows as not freed.
  if (qEnvironmentVariableIsSet("SOAK_SKIP_CLEANUP")) {
    std::fflush(stdout);
    std::_Exit(0);
  }
  return 0;
}

}  // namespace
}  // namespace k58

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform says for every window what it cannot do.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtWarningMsg || !text.startsWith(QLatin1String("This plugin does not support")))
      std::fprintf(stderr, "%s\n", qPrintable(text));
  });
  QApplication app(argc, argv);
  k58::InstallFontSubstitutions();
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 500;
  return k58::Run(rounds > 10 ? rounds : 11);
}
