#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include "shell/AppContext.h"

class QMenuBar;

namespace k58 {

// The pattern every dialog below the main window follows: it opens at its
// parent's place without blocking, hides the parent while it is active, and
// on closing hands its position back and shows the parent again. A dialog
// that talks to the adapter refuses to close while AdapterBusy is set.
// Not modal, fixed size, deletes itself when closed.
class ChildDialog : public QDialog {
  Q_OBJECT
 public:
  ChildDialog(AppContext& ctx, QWidget* parentWindow, const QString& formName,
              const QString& caption, int helpContext, const QString& helpItemName,
              bool guardClose);
  ~ChildDialog() override;

  // Controls go here at pixel positions, under the menu bar "ヘルプ(&H)".
  QWidget* ClientArea();
  void SetClientSize(int w, int h);
  AppContext& Context();
  QWidget* ParentWindow() const;
  QMenuBar* HelpMenuBar() const;

  // Places the dialog at the parent's top-left corner and shows it.
  void OpenAtParent();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  // Escape and accept/reject go through close(), so the busy guard and the
  // position hand-over apply to them too.
  void done(int result) override;
  // Runs when a close has been accepted, before the parent comes back.
  virtual void Unloading() {}

 private:
  AppContext& ctx_;
  QPointer<QWidget> parentWindow_;
  QWidget* client_;
  QMenuBar* menuBar_;
  bool guardClose_;
  // The hand-over, each place as measured where it was taken: the parent's
  // when the dialog opened, and the dialog's once the window system had
  // placed it. What the user moved the dialog by since then moves the parent;
  // offsets a window system adds or reports (a compositor's frame margins)
  // cancel out, so a round trip never moves the parent.
  QPoint takenFrom_;
  QPoint placedAt_;
  bool placing_ = false;  // until it is active and framed, a move is the placement
  bool activated_ = false;
};

}  // namespace k58
