#include "dialogs/SettingsDialog.h"

#include <QKeyEvent>
#include <QPushButton>
#include <vector>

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
    // Shown without a default button, Qt would make the first button that
    // takes one the default, and Enter in a field would click it.
    for (QPushButton* button : ClientArea()->findChildren<QPushButton*>())
      button->setAutoDefault(false);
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
  // Every command button (clear buttons too), since a click can run between
  // two commands; those greyed before stay greyed.
  std::vector<QAbstractButton*> buttons;
  for (const ControlSpec& spec : form_.layout()) {
    if (spec.kind != ControlKind::Button) continue;
    QAbstractButton* button = controls_->Button(ControlKey(spec));
    if (button->isEnabled()) buttons.push_back(button);
  }
  session.AdapterBusy = true;
  for (QAbstractButton* button : buttons) button->setEnabled(false);

  if (!Write()) Context().messages.Show(StandardBox::AtCommandError);

  for (QAbstractButton* button : buttons) button->setEnabled(true);
  session.AdapterBusy = false;
  close();
}

}  // namespace k58
