#include "display/Kousin.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "display/DisplayWidgets.h"
#include "display/Rireki.h"
#include "shell/SettingsFiles.h"
#include "shell/Fonts.h"

namespace k58 {

Kousin::Kousin(AppContext& ctx, QWidget* parentWindow)
    : ChildDialog(ctx, parentWindow, QStringLiteral("Kousin"), QStringLiteral("通信記録"), 8,
                  QStringLiteral("HELP_KOUSIN"), /*guardClose=*/true) {
  QWidget* client = display::PrepareClient(*this, "Line1");

  log_ = new QPlainTextEdit(client);
  log_->setObjectName(QStringLiteral("Text1"));
  log_->setAccessibleName(windowTitle());
  log_->setReadOnly(true);
  log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Fixed pitch, so that the columns of the records line up.
  log_->setFont(UiFont(kGothic, 9));
  log_->setGeometry(16, 16, 474, 313);
  // Only the text area takes the face colour: scroll bars with a palette of
  // their own would add new pixmaps to Qt's style cache with every window.
  display::PaintButtonFace(log_->viewport());

  clear_ = display::AddButton(client, "Command1", "クリア", {496, 272, 57, 25}, font());
  back_ = display::AddButton(client, "Command2", "戻る", {496, 312, 57, 25}, font());
  connect(clear_, &QPushButton::clicked, this, &Kousin::Clear);
  connect(back_, &QPushButton::clicked, this, &Kousin::close);

  if (ctx.history) {
    history_.emplace(WindowHistory{*ctx.history, AdapterOf(ctx.session)});
    AddHistoryMenu<KousinRireki>(HelpMenuBar(), "通信記録の履歴(&M)...", this, *history_,
                                 ctx.messages);
  }
  LoadLog(ctx.session, ctx.messages, *this, History());
}

Kousin::~Kousin() = default;

void Kousin::Clear() {
  ++runningHandlers_;
  ClearLog(Context().session, Context().messages, *this, History());
  --runningHandlers_;
  // Closed while the log was read back: deleted now that nothing runs in it.
  if (closed_ && runningHandlers_ == 0) deleteLater();
}

void Kousin::Unloading() {
  closed_ = true;
  // The read-back after clearing runs idle, so the close box is accepted
  // under it; the window must outlive the handler.
  if (runningHandlers_ > 0) setAttribute(Qt::WA_DeleteOnClose, false);
}

void Kousin::ShowLog(const std::string& text) {
  // Qt takes CR LF, and a lone CR or LF, as one line break each.
  log_->setPlainText(display::FromUtf8(text));
}

void Kousin::SetControlsEnabled(bool enabled) {
  clear_->setEnabled(enabled);
  back_->setEnabled(enabled);
  log_->setEnabled(enabled);
}

}  // namespace k58
