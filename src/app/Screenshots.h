#pragma once

#include <QString>
#include <QStringList>

namespace k58 {

class Main;
class HelpWindow;

// Renders every window of the program to DIR/<form name>.png: the main window
// (after start-up), the start-up windows, the boxes, help and every dialog
// registered with the main window or listed as nested. Returns the files
// written; failed lists what could not be rendered.
QStringList RenderScreenshots(Main& main, HelpWindow& help, const QString& dir,
                              QStringList& failed);

}  // namespace k58
