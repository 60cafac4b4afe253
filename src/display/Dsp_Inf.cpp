/*
 * Shows two texts of the session's settings image, Ati3 and Ati4, in read-only fields. The
 * constructor does nearly all the work: it builds the controls, then converts both texts from
 * Shift-JIS to UTF-8 to QString. They are copied once, so a later change of the image does not
 * reach an open window.
 */
#include "display/Dsp_Inf.h"

#include <QLineEdit>
#include <QPushButton>

#include "display/DisplayWidgets.h"
#include "calls/ShiftJis.h"
#include "shell/Fonts.h"

namespace k58 {

Dsp_Inf::Dsp_Inf(AppContext& ctx, QWidget* parentWindow)
    : ChildDialog(ctx, parentWindow, QStringLiteral("Dsp_Inf"), QStringLiteral("製品情報"), 9,
                  QStringLiteral("HELP_DSP_INF"), /*guardClose=*/false) {
  QWidget* client = display::PrepareClient(*this, "Line1");

  const QFont labelFont = UiFont(kPGothic, 11.25);
  const QFont textFont = UiFont(kPGothic, 14.25);
  display::AddLabel(client, "Label1", "バージョン", {72, 112, 76, 17}, labelFont);
  QLineEdit* version = display::AddReadOnlyField(client, "Text1", QStringLiteral("バージョン"),
                                                 {152, 104, 329, 28}, textFont);
  display::AddLabel(client, "Label2", "製品名称", {72, 176, 76, 17}, labelFont);
  QLineEdit* product = display::AddReadOnlyField(client, "Text2", QStringLiteral("製品名称"),
                                                 {152, 168, 329, 28}, textFont);
  QPushButton* back = display::AddButton(client, "Command1", "戻る", {496, 312, 57, 25}, font());
  back->setDefault(true);
  connect(back, &QPushButton::clicked, this, &Dsp_Inf::close);

  const SettingsImage& image = ctx.session.image;
  version->setText(display::FromUtf8(sjis::ToUtf8(image.Ati3)));
  product->setText(display::FromUtf8(sjis::ToUtf8(image.Ati4)));
  // setText leaves the cursor at the end, which would scroll a long text to its tail; position 0
  // shows its beginning.
  version->setCursorPosition(0);
  product->setCursorPosition(0);
}

Dsp_Inf::~Dsp_Inf() = default;

void Dsp_Inf::showEvent(QShowEvent* e) {
  // The base class handles the event first; then the window is raised and activated at every
  // showing.
  ChildDialog::showEvent(e);
  raise();
  activateWindow();
}

}  // namespace k58
