#include "shell/HelpWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "platform/RegularFile.h"
#include "shell/Look.h"

namespace k58 {
namespace {

constexpr QSize kHelpSize(560, 420);

// Escape closes the viewer like the program's other windows; the text does
// not use the key, so it reaches the window.
class CloseOnEscape final : public QObject {
 public:
  using QObject::QObject;
  // The cast below requires that this filter is installed on widgets only.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape)
      return false;
    static_cast<QWidget*>(watched)->close();
    return true;
  }
};

// Within the screen's free area (without panels), frame included, so that
// its edges and title bar can be reached on a small screen too.
void FitToScreen(QWidget& window) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  // The frame's size is known only once the window is shown, so this must run after show().
  const QSize frame = window.frameGeometry().size() - window.geometry().size();
  const QSize room = free.size() - frame;
  window.setMaximumSize(room);
  window.resize(window.size().boundedTo(room));
  QRect placed = window.frameGeometry();
  // Right and bottom are corrected first, left and top last, so the title bar wins if not
  // everything fits. With free pixels 0 to 799, a frame 600 wide at 300 ends at 899 and is moved
  // back to 200.
  placed.moveRight(std::min(placed.right(), free.right()));
  placed.moveBottom(std::min(placed.bottom(), free.bottom()));
  placed.moveLeft(std::max(placed.left(), free.left()));
  placed.moveTop(std::max(placed.top(), free.top()));
  if (placed.topLeft() != window.frameGeometry().topLeft()) window.move(placed.topLeft());
}

}  // namespace

HelpWindow::HelpWindow(QStringList folders) : folders_(std::move(folders)) {}

HelpWindow::~HelpWindow() { Quit(); }

QString HelpWindow::FindFile() const {
  QByteArray ignored;
  return ReadFile(ignored);
}

QString HelpWindow::ReadFile(QByteArray& html) const {
  // A name that leads to a FIFO, a folder or a file far too large is passed
  // over for the next folder's, never waited on.
  for (const QString& folder : folders_) {
    const QString path =
        QFileInfo(QDir(folder).filePath(QLatin1String(kFileName))).absoluteFilePath();
    std::string text;
    FileOpening opening;
    if (!ReadRegularFile(QFile::encodeName(path).toStdString(), kLargestHelp, text, opening))
      continue;
    html = QByteArray::fromStdString(text);
    return path;
  }
  return {};
}

void HelpWindow::ShowContext(int contextNumber) {
  QByteArray content;
  const QString path = ReadFile(content);
  if (path.isEmpty()) return;
  const QString html = QString::fromUtf8(content);

  if (!window_) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("HelpViewer"));
    window->setWindowTitle(QStringLiteral("ヘルプ"));
    window->setAccessibleName(window->windowTitle());
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Only closing the main window ends the program.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->resize(kHelpSize);
    window->installEventFilter(new CloseOnEscape(window));
    auto* browser = new QTextBrowser(window);
    browser->setObjectName(QStringLiteral("HelpText"));
    browser->setAccessibleName(QStringLiteral("ヘルプ"));
    browser->setOpenLinks(true);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    window_ = window;
    browser_ = browser;
    loadedFile_.clear();
  }
  // Links as readable as the text, whatever the desktop's colours; the page
  // takes its link colour when it is laid out, so a new colour lays it out
  // anew.
  const QString link = ReadableLink(QApplication::palette(), QPalette::Active).name();
  if (loadedFile_ != path || linkColour_ != link) {
    browser_->document()->setDefaultStyleSheet(QStringLiteral("a { color: %1; }").arg(link));
    browser_->setHtml(html);
    loadedFile_ = path;
    linkColour_ = link;
  }
  window_->show();
  FitToScreen(*window_);
  window_->raise();
  window_->activateWindow();
  browser_->scrollToAnchor(QStringLiteral("context-%1").arg(contextNumber));
}

QWidget* HelpWindow::Window() const { return window_; }

void HelpWindow::Quit() {
  if (window_) {
    window_->close();
    // close() leaves the deletion to the event loop, which may no longer run at program end, so
    // the window is deleted here at once.
    delete window_.data();
  }
  loadedFile_.clear();
}

}  // namespace k58
