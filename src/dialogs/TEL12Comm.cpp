/*
 * Fills the form from the session's settings image when constructed; on registering, a forwarding
 * row lacking its address blocks the write, otherwise controls, image and link go to the writer.
 */
#include "dialogs/TEL12Comm.h"

#include "settings/TelCommonSettings.h"

namespace k58 {

TEL12Comm::TEL12Comm(AppContext& ctx, QWidget* parentWindow)
    : SettingsDialog(ctx, parentWindow, TelCommonForm()) {
  LoadTelCommonSettings(Context().session.image, Controls());
}

bool TEL12Comm::CheckInput() {
  const std::optional<std::string> field = ForwardingRowWithoutAddress(Controls());
  if (!field) return true;
  Context().messages.Show(StandardBox::InputError);
  // The check returns the control's name, so focus lands on the entry to correct.
  Controls().SetFocus(*field);
  return false;
}

bool TEL12Comm::Write() {
  Session& session = Context().session;
  return WriteTelCommonSettings(Controls(), session.image, session.link);
}

}  // namespace k58
