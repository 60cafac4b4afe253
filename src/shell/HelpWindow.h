#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <cstddef>

#include "shell/HelpViewer.h"
class QWidget;

namespace k58 {

// The program's own help viewer: shows the help file at the topic of a
// context number in a window of its own. The file is an HTML document with
// an anchor "context-N" per topic.
class HelpWindow final : public HelpViewer {
 public:
  static constexpr const char* kFileName = "K58TA.Hlp";
  // The help is a few kilobytes of HTML.
  static constexpr std::size_t kLargestHelp = 4 * 1024 * 1024;

  // Looks for the file in each folder in order (the current directory first,
  // then the program's own folder).
  explicit HelpWindow(QStringList folders);
  ~HelpWindow() override;

  void ShowContext(int contextNumber) override;
  void Quit() override;

  // The open viewer window, or nullptr.
  QWidget* Window() const;
  QTextBrowser* Browser() const { return browser_; }
  // The file a call would open now, or empty when none is readable.
  QString FindFile() const;

 private:
  // The first folder's file that reads whole, and its text.
  QString ReadFile(QByteArray& html) const;

  QStringList folders_;
  QPointer<QWidget> window_;
  QPointer<QTextBrowser> browser_;
  QString loadedFile_;
  QString linkColour_;  // of the links on the page shown
};

}  // namespace k58
