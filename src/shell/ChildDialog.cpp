#include "shell/ChildDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#include "windows/ScreenFit.h"

namespace k58 {
namespace {

// Longer than a window manager takes to frame a window it has activated.
constexpr int kPlacingMs = 1000;

}  // namespace

ChildDialog::ChildDialog(AppContext& ctx, QWidget* parentWindow, const QString& formName,
                         const QString& caption, int helpContext, const QString& helpItemName,
                         bool guardClose)
    // A Qt parent would tie this window's visibility to the main window's;
    // the parent is only remembered, since it is hidden while we are active.
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ctx_(ctx),
      parentWindow_(parentWindow),
      client_(new QWidget(this)),
      menuBar_(new QMenuBar(this)),
      guardClose_(guardClose) {
  setObjectName(formName);
  setWindowTitle(caption);
  setAccessibleName(caption);
  setAttribute(Qt::WA_DeleteOnClose);
  // Only closing the main window ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  setModal(false);
  if (parentWindow) setFont(parentWindow->font());

  // The dialog's only menu is a menu-bar item that opens help directly.
  QAction* help = menuBar_->addAction(QStringLiteral("ヘルプ(&H)"));
  help->setObjectName(helpItemName);
  // F1 opens the same topic, as it does in the main window.
  help->setShortcut(QKeySequence::HelpContents);
  connect(help, &QAction::triggered, this,
          [this, helpContext] { ctx_.help.ShowContext(helpContext); });
  menuBar_->setObjectName(helpItemName + QStringLiteral("_bar"));
  menuBar_->setAccessibleName(QStringLiteral("ヘルプ"));

  client_->setObjectName(formName + QStringLiteral("_client"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menuBar_);
  layout->addWidget(client_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

ChildDialog::~ChildDialog() = default;

QWidget* ChildDialog::ClientArea() { return client_; }

void ChildDialog::SetClientSize(int w, int h) { client_->setFixedSize(w, h); }

AppContext& ChildDialog::Context() { return ctx_; }

QWidget* ChildDialog::ParentWindow() const { return parentWindow_; }

QMenuBar* ChildDialog::HelpMenuBar() const { return menuBar_; }

// Positions travel between client areas, never frames: a window that was
// never shown has no frame yet, so a frame position given to it would place
// its client area there, and every hand-over would shift by the frame.
// Windows framed alike keep their frames together this way too.
void ChildDialog::OpenAtParent() {
  if (parentWindow_) {
    if (layout()) layout()->activate();  // the fixed size, before placing
    takenFrom_ = parentWindow_->geometry().topLeft();
    placedAt_ = takenFrom_;
    placing_ = true;
    activated_ = false;
    setGeometry(QRect(takenFrom_, size()));
  }
  show();
}

bool ChildDialog::event(QEvent* e) {
  // The window system has placed the dialog once it is active and framed:
  // a window manager may activate it before it reports the frame, and the
  // place moves by the title bar then. Where no frame ever comes (no window
  // manager, or none that frames), a moment after the activation.
  // (Events come during construction too, before the members are set.)
  if ((e->type() == QEvent::Move || e->type() == QEvent::WindowActivate) && placing_) {
    placedAt_ = geometry().topLeft();
    if (e->type() == QEvent::WindowActivate && !activated_) {
      activated_ = true;
      QTimer::singleShot(kPlacingMs, this, [this] { placing_ = false; });
    }
    const bool framed = frameGeometry() != geometry() ||
                        QGuiApplication::platformName() == QLatin1String("offscreen");
    if (activated_ && framed) placing_ = false;
  }
  // An activation can arrive after the dialog closed (the click that closed
  // it activated it); it must not hide the parent that was just given back.
  if (e->type() == QEvent::WindowActivate && isVisible() && parentWindow_ &&
      parentWindow_->isVisible()) {
    parentWindow_->hide();
  }
  return QDialog::event(e);
}

void ChildDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FitOnScreen(*this, *client_);
}

void ChildDialog::closeEvent(QCloseEvent* e) {
  if (guardClose_ && ctx_.session.AdapterBusy) {
    e->ignore();
    return;
  }
  Unloading();
  if (parentWindow_) {
    const QPoint moved = geometry().topLeft() - placedAt_;
    parentWindow_->setGeometry(QRect(takenFrom_ + moved, parentWindow_->size()));
    parentWindow_->show();
    parentWindow_->activateWindow();
  }
  e->accept();
}

void ChildDialog::done(int result) {
  setResult(result);
  close();
}

}  // namespace k58
