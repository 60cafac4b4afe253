/*
 * Fills the self address fields from the session's image, wires three clear buttons and writes the
 * fields back on registering.
 */
#include "dialogs/DIAL.h"

#include <QAbstractButton>

#include "settings/SelfAddressSettings.h"

namespace k58 {

DIAL::DIAL(AppContext& ctx, QWidget* parentWindow)
    : SettingsDialog(ctx, parentWindow, SelfAddressForm()) {
  LoadSelfAddresses(Context().session.image, Controls());
  for (const char* button : {"Command4", "Command5", "Command1"}) {
    // The lambda copies a pointer to a string literal, which stays valid after the loop.
    connect(Controls().Button(button), &QAbstractButton::clicked, this,
            [this, button] { ClearSelfAddresses(button, Controls()); });
  }
}

bool DIAL::Write() {
  Session& session = Context().session;
  return WriteSelfAddresses(Controls(), session.image, session.link);
}

}  // namespace k58
