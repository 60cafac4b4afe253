#include "dialogs/SettingsDialog.h"

#include <QKeyEvent>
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
  if (!form.cancelIsDefault) {
    // An auto-default button would become the default when it is shown or
    // focused, and stay one.
    registerButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
  }
  connect(registerButton, &QPushButton::clicked, this, &SettingsDialog::Register);
  connect(cancelButton, &QPushButton::clicked, this, &SettingsDialog::close);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter || form_.cancelIsDefault) {
    ChildDialog::keyPressEvent(event);
    return;
  }
  // Without a default button Enter only presses the button that has the
  // focus; in a field it does nothing.
  auto* focused = qobject_cast<QPushButton*>(focusWidget());
  if (focused && focused->isEnabled() && focused->window() == this) focused->click();
}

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
