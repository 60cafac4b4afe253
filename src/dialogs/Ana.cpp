/*
 * Fills one TEL port's dialog from the session's settings image, and on registering passes the
 * controls with that image and the link to the writer.
 */
#include "dialogs/Ana.h"

#include "settings/TelPortSettings.h"

namespace k58 {

Ana::Ana(AppContext& ctx, QWidget* parentWindow, int port)
    : SettingsDialog(ctx, parentWindow, TelPortFormOf(port)), port_(port) {
  Controls().OptionClicked = [this](std::string_view group, int) {
    TelPortOptionClicked(group, Context().session.image.RomVersion, Controls());
  };
  // Loads last, when the click handler is already in place.
  LoadTelPortSettings(port_, Context().session.image, Controls());
}

bool Ana::Write() {
  Session& session = Context().session;
  return WriteTelPortSettings(port_, Controls(), session.image, session.link);
}

}  // namespace k58
