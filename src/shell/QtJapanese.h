#pragma once

namespace k58 {

// Qt's own texts (a text field's context menu, the file dialog's labels,
// buttons and questions) in Japanese like the rest of the windows, whatever
// the user's locale. Call once after the application exists; false when
// Qt's translation is not installed, and the texts then stay English.
bool InstallQtJapanese();

}  // namespace k58
