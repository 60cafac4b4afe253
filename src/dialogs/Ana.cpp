#include "dialogs/Ana.h"

#include <QAbstractButton>
#include <QPushButton>

#include "dialogs/TelPortLayout.h"
#include "dialogs/TelPortSettings.h"
#include "shell/Fonts.h"

namespace k58 {
namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

Ana::Ana(AppContext& ctx, QWidget* parentWindow, int port)
    : ChildDialog(ctx, parentWindow, Q(TelPortFormOf(port).formName),
                  Q(TelPortFormOf(port).caption), TelPortFormOf(port).helpContext,
                  Q(TelPortFormOf(port).helpItem), /*guardClose=*/true),
      port_(port),
      controls_(std::make_unique<QtDialogControls>(ClientArea(), TelPortLayout())) {
  // The settings dialogs' text face; sized so the notes fit their two lines.
  setFont(UiFont(kPGothic, 9));
  SetClientSize(kTelPortClientWidth, kTelPortClientHeight);

  auto* registerButton = qobject_cast<QPushButton*>(controls_->Button("Command1"));
  auto* cancelButton = qobject_cast<QPushButton*>(controls_->Button("Command2"));
  // Enter cancels unless "登録" itself has the focus.
  cancelButton->setDefault(true);
  connect(registerButton, &QPushButton::clicked, this, &Ana::Register);
  connect(cancelButton, &QPushButton::clicked, this, &Ana::close);

  controls_->OptionClicked = [this](std::string_view group, int) {
    TelPortOptionClicked(group, Context().session.image.RomVersion, *controls_);
  };
  LoadTelPortSettings(port_, Context().session.image, *controls_);
}

Ana::~Ana() = default;

void Ana::Register() {
  Session& session = Context().session;
  QAbstractButton* registerButton = controls_->Button("Command1");
  QAbstractButton* cancelButton = controls_->Button("Command2");
  session.AdapterBusy = true;
  registerButton->setEnabled(false);
  cancelButton->setEnabled(false);

  const bool written = WriteTelPortSettings(port_, *controls_, session.image, session.link);
  if (!written) Context().messages.Show(StandardBox::AtCommandError);

  registerButton->setEnabled(true);
  cancelButton->setEnabled(true);
  session.AdapterBusy = false;
  close();
}

}  // namespace k58
