#pragma once

#include <QString>
#include <QStringList>

#include "image/Messages.h"

namespace k58 {

// The boxes when nobody is there to press OK: each is printed to stderr and
// every question is answered with Cancel.
class PrintedMessages final : public Messages {
 public:
  void Show(StandardBox box, int portNumber = 0) override;
  Answer Ask(const std::string& title, const std::string& text, Buttons buttons) override;
  void Inform(const std::string& title, const std::string& text) override;
};

class Main;
class HelpWindow;

// Renders every window of the program to DIR/<form name>.png: the main window
// (after start-up), the start-up windows, the boxes, help and every dialog
// registered with the main window or listed as nested. Returns the files
// written; failed lists what could not be rendered.
QStringList RenderScreenshots(Main& main, HelpWindow& help, const QString& dir,
                              QStringList& failed);

}  // namespace k58
