/*
 * Builds the shell's windows one after another, without showing them, and walks their child
 * widgets and actions to check that each has the names that forms and screen readers rely on.
 * Windows that change with their input are built with data that brings out the extra content, such
 * as a failed port or a backup.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>

#include "UiRig.h"
#include "shell/Initial.h"
#include "shell/Main.h"
#include "shell/RestoreDiff.h"
#include "shell/RestoreProgress.h"
#include "startup/ComSel.h"
#include "startup/Kidou.h"
#include "support/RecordedPorts.h"
#include "update/Dload.h"

namespace k58 {
namespace {

// Every control a person uses carries its form name and a name a screen
// reader can say.
void ExpectNamed(QWidget& window) {
  EXPECT_FALSE(window.objectName().isEmpty());
  EXPECT_FALSE(window.accessibleName().isEmpty()) << window.objectName().toStdString();
  for (QWidget* w : window.findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                         qobject_cast<QGroupBox*>(w);
    // Only buttons, labels and group boxes are checked here; other widgets, such as lists, pass
    // unseen.
    if (!control || w->objectName().startsWith(QLatin1String("qt_"))) continue;  // Qt's own parts
    SCOPED_TRACE(window.objectName().toStdString() + "/" + w->objectName().toStdString());
    EXPECT_FALSE(w->objectName().isEmpty());
    EXPECT_FALSE(w->accessibleName().isEmpty());
  }
  for (QAction* a : window.findChildren<QAction*>()) {
    if (a->text().isEmpty() && !a->isSeparator()) continue;  // Qt's own, unnamed actions
    EXPECT_FALSE(a->objectName().isEmpty()) << a->text().toStdString();
  }
}

TEST(Accessibility, EveryControlOfTheShellsWindowsIsNamed) {
  UiRig rig;
  Main main(rig.ctx);
  ExpectNamed(main);
  ComSel comSel(1);
  ExpectNamed(comSel);
  PortFailure busy;
  busy.problem = PortProblem::Busy;
  busy.mapping = MapComPort(1, NineUarts());
  // Built a second time with a busy port, since the window may show more after a failure.
  ComSel afterFailure(1, busy, OverviewOf(NineUarts()));
  ExpectNamed(afterFailure);
  Kidou kidou;
  ExpectNamed(kidou);
  // Declared after its parent main, so it is destroyed first and main does not delete it again.
  Initial initial(rig.ctx, &main);
  ExpectNamed(initial);
  Dload dload(rig.ctx, &main);
  ExpectNamed(dload);
  Backup backup;
  backup.image = rig.session.image;
  backup.image.Int("$A8") = 1;
  backup.present = {"$A8"};
  RestoreDiff differences(rig.session.image, backup, "/x/k58ta.json", &main);
  ExpectNamed(differences);
  // ExpectNamed skips lists, so this one is checked by hand.
  EXPECT_FALSE(
      differences.findChild<QWidget*>(QStringLiteral("List1"))->accessibleName().isEmpty());
  RestoreProgress progress(rig.ctx, backup, &main);
  ExpectNamed(progress);
}

}  // namespace
}  // namespace k58
