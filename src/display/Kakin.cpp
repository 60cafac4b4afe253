/*
 * Shows the charges of three ports in two frames of numbered text boxes and lets the user clear
 * them. The window passes itself as the ChargeDisplay to LoadCharges and ClearCharges, which get
 * ShowText and SetControlsEnabled to work with and share charges_ as their state. The controls and
 * the optional history must therefore exist before the first load, at the end of the constructor.
 */
#include "display/Kakin.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "display/DisplayWidgets.h"
#include "display/Rireki.h"
#include "shell/SettingsFiles.h"

namespace k58 {
namespace {

// The rows of both frames: TEL1, TEL2, data port.
constexpr const char* kRowCaptions[] = {"ＴＥＬ１ポート", "ＴＥＬ２ポート", "データポート"};
// Offsets inside the frame, 32 pixels apart, matched to kRowCaptions by index.
constexpr int kRowTop[] = {24, 56, 88};

QGroupBox* AddFrame(QWidget* client, const char* name, const char* caption, QRect place) {
  auto* frame = new QGroupBox(QString::fromUtf8(caption), client);
  frame->setObjectName(QLatin1String(name));
  frame->setAccessibleName(frame->title());
  frame->setGeometry(place);
  return frame;
}

// Both frames have the same row captions, so the frame's title goes in front to tell the fields
// apart by name, as in "累積料金情報 データポート".
QString FieldName(const QGroupBox* frame, const char* rowCaption) {
  return frame->title() + QLatin1Char(' ') + QString::fromUtf8(rowCaption);
}

QLineEdit* AddChargeField(QGroupBox* frame, int number, const char* rowCaption, QRect place) {
  const std::string name = "Text" + std::to_string(number);
  QLineEdit* field = display::AddReadOnlyField(frame, name.c_str(), FieldName(frame, rowCaption),
                                               place, frame->font());
  field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Shown until the adapter's answer arrives, and kept if it never does.
  field->setText(QStringLiteral("0"));
  return field;
}

void AddYen(QWidget* frame, int number, int top) {
  const std::string name = "Label" + std::to_string(number);
  display::AddLabel(frame, name.c_str(), "円", {192, top, 17, 17}, frame->font());
}

}  // namespace

Kakin::Kakin(AppContext& ctx, QWidget* parentWindow)
    : ChildDialog(ctx, parentWindow, QStringLiteral("Kakin"), QStringLiteral("通信料金"), 7,
                  QStringLiteral("HELP_KAKIN"), /*guardClose=*/true) {
  QWidget* client = display::PrepareClient(*this, "Line2");
  BuildLastCallFrame(client);
  BuildAccumulatedFrame(client);
  clear_ = display::AddButton(client, "Command1", "クリア", {496, 272, 57, 25}, font());
  back_ = display::AddButton(client, "Command2", "戻る", {496, 312, 57, 25}, font());
  back_->setDefault(true);
  connect(clear_, &QPushButton::clicked, this, &Kakin::Clear);
  connect(back_, &QPushButton::clicked, this, &Kakin::close);

  if (ctx.history) {
    history_.emplace(WindowHistory{*ctx.history, AdapterOf(ctx.session)});
    AddHistoryMenu<KakinRireki>(HelpMenuBar(), "料金の履歴(&M)...", this, *history_, ctx.messages);
  }
  // Must stay last: History() gives null until history_ is filled, and the display callbacks use
  // texts_ and both buttons.
  LoadCharges(ctx.session, ctx.messages, charges_, *this, History());
}

Kakin::~Kakin() = default;

void Kakin::BuildLastCallFrame(QWidget* client) {
  QGroupBox* frame = AddFrame(client, "Frame1", "直前の料金情報", {16, 32, 217, 121});
  AddPortRows(frame, 1, 25);
}

void Kakin::BuildAccumulatedFrame(QWidget* client) {
  QGroupBox* frame = AddFrame(client, "Frame2", "累積料金情報", {256, 32, 217, 169});
  // Rows 4 to 6 continue the first frame's 1 to 3, and the total below takes 7; the "円" labels run
  // from 8 to 14 across both frames.
  AddPortRows(frame, 4, 17);
  display::AddLine(frame, "Line1", 8, 120, 176, /*black=*/true);
  display::AddLabel(frame, "Label7", "合計", {16, 136, 81, 17}, frame->font());
  texts_[6] = AddChargeField(frame, 7, "合計", {96, 136, 89, 18});
  AddYen(frame, 14, 144);
}

void Kakin::AddPortRows(QGroupBox* frame, int first, int labelHeight) {
  for (int row = 0; row < 3; ++row) {
    const int number = first + row;  // of the row's label and text box; its "円" is 7 on
    const int top = kRowTop[row];
    const std::string label = "Label" + std::to_string(number);
    display::AddLabel(frame, label.c_str(), kRowCaptions[row], {16, top, 89, labelHeight},
                      frame->font());
    // Box numbers start at 1 and the array at 0. With first = 4, row 2 gives Label6 and Text6,
    // stored in texts_[5], with "円" as Label13.
    texts_[static_cast<std::size_t>(number - 1)] =
        AddChargeField(frame, number, kRowCaptions[row], {104, top, 81, 18});
    AddYen(frame, number + 7, top + 8);
  }
}

void Kakin::Clear() {
  ClearCharges(Context().session, Context().messages, charges_, *this, History());
}

void Kakin::ShowText(int textBox, const std::string& text) {
  // Text() uses at(), so a number outside 1 to 7 throws instead of reaching past the array.
  QLineEdit* field = Text(textBox);
  field->setText(display::FromUtf8(text));
  field->setCursorPosition(0);
}

void Kakin::SetControlsEnabled(bool enabled) {
  clear_->setEnabled(enabled);
  back_->setEnabled(enabled);
  // No null check here: the two frame builders together have to fill all seven entries first.
  for (QLineEdit* field : texts_) field->setEnabled(enabled);
}

}  // namespace k58
