/*
 * Fills the data port dialog from the session's image, and hands controls, image and link to the
 * writer on registering.
 */
#include "dialogs/Data_1.h"

#include "settings/DataPortSettings.h"

namespace k58 {

Data_1::Data_1(AppContext& ctx, QWidget* parentWindow)
    : SettingsDialog(ctx, parentWindow, DataPortForm()) {
  LoadDataPortSettings(Context().session.image, Controls());
}

bool Data_1::Write() {
  Session& session = Context().session;
  return WriteDataPortSettings(Controls(), session.image, session.link);
}

}  // namespace k58
