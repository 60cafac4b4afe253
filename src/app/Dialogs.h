#pragma once

#include <QString>
#include <vector>

#include "shell/Main.h"

namespace k58 {

// Hands every dialog that exists to the main-window button that opens it.
// A dialog adds its line in Dialogs.cpp.
void RegisterDialogs(Main& main);

// Windows opened from another dialog rather than from the main window; the
// screenshot run renders them too. name is the form name (the PNG's name).
struct NestedDialog {
  QString name;
  DialogOpener open;
};
std::vector<NestedDialog> NestedDialogs();

}  // namespace k58
