#include "dialogs/SettingsDialog.h"

#include <QPushButton>

#include "shell/Fonts.h"

namespace k58 {
namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

SettingsDialog::SettingsDialog(AppContext& ctx, QWidget* parentWindow, const SettingsForm& form)
    : ChildDialog(ctx, parentWindow, Q(form.formName), Q(form.caption), form.helpContext,
                  Q(form.helpItem), /*guardClose=*/true),
      form_(form),
      controls_(std::make_unique<QtDialogControls>(ClientArea(), form.layout())) {
  // The settings dialogs' text face, sized so every caption fits its place.
  setFont(UiFont(kPGothic, 9));
  SetClientSize(form.clientWidth, form.clientHeight);

  auto* registerButton = qobject_cast<QPushButton*>(controls_->Button(form.registerButton));
  auto* cancelButton = qobject_cast<QPushButton*>(controls_->Button(form.cancelButton));
  cancelButton->setDefault(form.cancelIsDefault);
  connect(registerButton, &QPushButton::clicked, this, &SettingsDialog::Register);
  connect(cancelButton, &QPushButton::clicked, this, &SettingsDialog::close);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::Register() {
  if (!CheckInput()) return;
  Session& session = Context().session;
  QAbstractButton* registerButton = controls_->Button(form_.registerButton);
  QAbstractButton* cancelButton = controls_->Button(form_.cancelButton);
  session.AdapterBusy = true;
  registerButton->setEnabled(false);
  cancelButton->setEnabled(false);

  if (!Write()) Context().messages.Show(StandardBox::AtCommandError);

  registerButton->setEnabled(true);
  cancelButton->setEnabled(true);
  session.AdapterBusy = false;
  close();
}

}  // namespace k58
