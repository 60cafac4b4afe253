/*
 * Builds a window with one centred message and runs the reset and read-out as its work step, on
 * the session that the context shares with the main window.
 */
#include "shell/Initial.h"

#include <QLabel>
#include <QVBoxLayout>

#include "shell/Closing.h"
#include "shell/Fonts.h"

namespace k58 {

Initial::Initial(AppContext& ctx, QWidget* owner)
    : WorkDialog(owner, QStringLiteral("INITIAL"), QStringLiteral("初期化")), ctx_(ctx) {
  auto* label = new QLabel(QStringLiteral("データを初期化中です．．．"), this);
  label->setObjectName(QStringLiteral("Label1"));
  label->setAccessibleName(label->text());
  label->setFont(UiFont(kPGothic, 14.25));
  label->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->addWidget(label);
  // Ties the window to the layout's size hint, so it follows the label's text.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// A failure shows its own box; the dialog closes either way.
void Initial::Work() { RunRestoreDefaults(ctx_.session, ctx_.messages); }

}  // namespace k58
