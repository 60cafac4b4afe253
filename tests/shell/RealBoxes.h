#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "shell/QtMessages.h"

namespace k58 {

// The program's real message boxes, answered the way a person does: a mouse
// click on the box's button once the box is up. Focus, activation and default
// buttons then behave as on a desk, which a recorded facade cannot show.
class RealBoxClicker {
 public:
  struct Seen {
    std::string title;
    std::string text;
    std::string clicked;  // objectName of the button, or "" when unscripted
  };

  // The buttons to click, by objectName ("OK", "Cancel", "Yes", "No"), in
  // the order the boxes come.
  explicit RealBoxClicker(std::deque<std::string> script) : script_(std::move(script)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(20);
  }

  QtMessages messages;
  std::vector<Seen> seen;

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("k58Answered").toBool()) return;
    box->setProperty("k58Answered", true);
    Seen entry{box->windowTitle().toStdString(), box->text().toStdString(), {}};
    // A box nobody expected is closed with its cancel button (or its only
    // one) so the test ends, and the test sees it in `seen`.
    std::string name = script_.empty() ? std::string() : script_.front();
    if (!script_.empty()) script_.pop_front();
    QPushButton* button =
        box->findChild<QPushButton*>(QString::fromStdString(name.empty() ? "Cancel" : name));
    if (!button && name.empty()) button = box->findChild<QPushButton*>(QStringLiteral("OK"));
    entry.clicked = name;
    seen.push_back(entry);
    if (button) QTest::mouseClick(button, Qt::LeftButton);
  }

  std::deque<std::string> script_;
  QTimer timer_;
};

// Activates a window as a click on it does on a desk.
inline void ActivateWindow(QWidget* window) {
  window->activateWindow();
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(window, &activate);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Runs steps inside the application's own event loop, as the program runs:
// only there does Qt end the program when its last window closes.
inline void RunInApplicationLoop(const std::function<void()>& steps) {
  QTimer::singleShot(0, [&] {
    steps();
    QCoreApplication::exit(0);
  });
  QApplication::exec();
}

}  // namespace k58
