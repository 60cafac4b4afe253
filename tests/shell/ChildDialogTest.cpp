/*
 * Follows a child dialog through its life: it opens at its parent's place, hides the parent once
 * activated, and on closing shows the parent again where the dialog last stood. The tests also
 * cover a late activation, the guard that refuses a close while the session is busy, Escape, and
 * the help item. Steps that depend on window events wait for them or call Settle before checking.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPointer>

#include "UiRig.h"
#include "shell/ChildDialog.h"
#include "shell/Main.h"

namespace k58 {
namespace {

// The dialog deletes itself once closed, so tests that close it hold it in a QPointer, which turns
// null at that moment. The 3 is the help context that the help item opens.
ChildDialog* MakeDialog(AppContext& ctx, QWidget* parent, bool guard = true) {
  auto* d =
      new ChildDialog(ctx, parent, QStringLiteral("Ana_A"), QStringLiteral("ＴＥＬ１ポート設定"), 3,
                      QStringLiteral("HELP_ANA_A"), guard);
  d->SetClientSize(557, 300);
  return d;
}

TEST(ChildDialog, OpensAtTheParentHidesItAndGivesThePositionBackOnClose) {
  UiRig rig;
  Main main(rig.ctx);
  main.RegisterDialog(QStringLiteral("Command2"),
                      [](AppContext& c, QWidget* p) { return MakeDialog(c, p); });
  main.move(120, 80);
  main.show();
  Settle();

  QPointer<ChildDialog> dialog = main.OpenDialog(QStringLiteral("Command2"));
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->pos(), main.pos());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  dialog->activateWindow();
  // The parent is hidden by the dialog's activation and not by opening it, and activation arrives
  // through the event loop, hence the wait.
  QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 2000);

  // Moved away from the parent's place, so the position checked after the close can only have come
  // from the dialog.
  dialog->move(300, 200);
  EXPECT_TRUE(dialog->close());
  Settle();
  EXPECT_FALSE(dialog);  // deleted on close
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(main.pos(), QPoint(300, 200));
}

// The click that closes a dialog which was never activated activates it; on
// X11 that activation arrives after the close.
TEST(ChildDialog, AnActivationAfterTheCloseLeavesTheParentShown) {
  UiRig rig;
  Main main(rig.ctx);
  main.RegisterDialog(QStringLiteral("Command2"),
                      [](AppContext& c, QWidget* p) { return MakeDialog(c, p); });
  main.show();
  Settle();

  QPointer<ChildDialog> dialog = main.OpenDialog(QStringLiteral("Command2"));
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->close());
  QEvent activate(QEvent::WindowActivate);
  // Sent before Settle, while the closed dialog still exists, since its deletion waits for the
  // event loop. Hiding the parent now would leave no window on screen.
  QCoreApplication::sendEvent(dialog, &activate);
  Settle();
  EXPECT_TRUE(main.isVisible());
}

TEST(ChildDialog, RefusesToCloseWhileTheAdapterIsBusyButOnlyWhenGuarded) {
  for (bool guard : {true, false}) {
    SCOPED_TRACE(guard);
    UiRig rig;
    QWidget parent;
    parent.show();
    QPointer<ChildDialog> dialog = MakeDialog(rig.ctx, &parent, guard);
    dialog->OpenAtParent();
    dialog->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!parent.isVisible(), 2000);
    rig.session.AdapterBusy = true;
    // The close box, Escape and a plain close all go the same way.
    QTest::keyClick(dialog.data(), Qt::Key_Escape);
    // Escape may already have closed and deleted an unguarded dialog; a null pointer then counts
    // as closed.
    const bool closed = dialog ? dialog->close() : true;
    Settle();
    EXPECT_EQ(closed, !guard);
    EXPECT_EQ(dialog.isNull(), !guard);
    EXPECT_EQ(parent.isVisible(), !guard);
    // The unguarded dialog is gone by now. The guarded one must still close once the adapter is
    // free, so the refusal is not lasting.
    if (!guard) continue;
    rig.session.AdapterBusy = false;
    EXPECT_TRUE(dialog->close());
    Settle();
    EXPECT_TRUE(parent.isVisible());
  }
}

TEST(ChildDialog, EscapeClosesThroughTheSamePathAsTheCloseBox) {
  UiRig rig;
  QWidget parent;
  parent.show();
  QPointer<ChildDialog> dialog = MakeDialog(rig.ctx, &parent);
  dialog->OpenAtParent();
  dialog->activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(!parent.isVisible(), 2000);
  dialog->move(40, 50);
  QTest::keyClick(dialog.data(), Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(dialog);
  EXPECT_TRUE(parent.isVisible());
  // The parent takes the position only on the full closing path; merely hiding the dialog would
  // not move it.
  EXPECT_EQ(parent.pos(), QPoint(40, 50));
}

TEST(ChildDialog, HelpItemOpensItsContextAndCarriesFormNames) {
  UiRig rig;
  QWidget parent;
  ChildDialog* dialog = MakeDialog(rig.ctx, &parent);
  EXPECT_EQ(dialog->objectName(), QStringLiteral("Ana_A"));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ＴＥＬ１ポート設定"));
  EXPECT_EQ(dialog->accessibleName(), dialog->windowTitle());
  auto* help = dialog->findChild<QAction*>(QStringLiteral("HELP_ANA_A"));
  ASSERT_TRUE(help);
  EXPECT_EQ(help->text(), QStringLiteral("ヘルプ(&H)"));
  EXPECT_EQ(dialog->HelpMenuBar()->actions().size(), 1);
  help->trigger();
  // Exactly one call, with the context given to the constructor.
  EXPECT_EQ(rig.help.contexts, std::vector<int>{3});
  EXPECT_EQ(dialog->ClientArea()->size(), QSize(557, 300));
  // Never opened or closed, so nothing else deletes it before its parent goes.
  delete dialog;
}

}  // namespace
}  // namespace k58
