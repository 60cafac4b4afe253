/*
 * Fills the speed dial form from the session's image, wires its clear buttons, and lets the writer
 * run once no entry lacks its address.
 */
#include "dialogs/Tan_A.h"

#include <QAbstractButton>

#include "settings/SpeedDialSettings.h"

namespace k58 {

Tan_A::Tan_A(AppContext& ctx, QWidget* parentWindow)
    : SettingsDialog(ctx, parentWindow, SpeedDialForm()) {
  LoadSpeedDials(Context().session.image, Controls());
  for (int button : {0, 1, 2}) {
    // The index is captured by value because the loop variable is gone when a click arrives; it
    // picks Command1(0) to Command1(2) and tells ClearSpeedDials which was pressed.
    connect(Controls().Button(ControlKey("Command1", button)), &QAbstractButton::clicked, this,
            [this, button] { ClearSpeedDials(button, Controls()); });
  }
}

bool Tan_A::CheckInput() {
  const std::optional<std::string> field = FirstSpeedDialWithoutAddress(Controls());
  if (!field) return true;
  Context().messages.Show(StandardBox::InputError);
  Controls().SetFocus(*field);
  return false;
}

bool Tan_A::Write() {
  Session& session = Context().session;
  return WriteSpeedDials(Controls(), session.image, session.link);
}

}  // namespace k58
