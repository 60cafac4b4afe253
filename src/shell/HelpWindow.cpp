#include "shell/HelpWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

namespace k58 {

HelpWindow::HelpWindow(QStringList folders) : folders_(std::move(folders)) {}

HelpWindow::~HelpWindow() { Quit(); }

QString HelpWindow::FindFile() const {
  for (const QString& folder : folders_) {
    const QString path = QDir(folder).filePath(QLatin1String(kFileName));
    const QFileInfo info(path);
    if (info.isFile() && info.isReadable()) return info.absoluteFilePath();
  }
  return {};
}

void HelpWindow::ShowContext(int contextNumber) {
  const QString path = FindFile();
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QString html = QString::fromUtf8(file.readAll());

  if (!window_) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("HelpViewer"));
    window->setWindowTitle(QStringLiteral("ヘルプ"));
    window->setAccessibleName(window->windowTitle());
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Only closing the main window ends the program.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->resize(560, 420);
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
  if (loadedFile_ != path) {
    browser_->setHtml(html);
    loadedFile_ = path;
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  browser_->scrollToAnchor(QStringLiteral("context-%1").arg(contextNumber));
}

QWidget* HelpWindow::Window() const { return window_; }

void HelpWindow::Quit() {
  if (window_) {
    window_->close();
    delete window_.data();
  }
  loadedFile_.clear();
}

}  // namespace k58
