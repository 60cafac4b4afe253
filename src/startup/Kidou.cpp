/*
 * Builds a fixed-size window with one line of text saying that the program is starting, and shows
 * it without waiting for the user.
 */
#include "startup/Kidou.h"

#include <QLabel>
#include <QVBoxLayout>

#include "windows/CenterOnDesktopQt.h"

namespace k58 {

Kidou::Kidou(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("KIDOU"));
  setWindowTitle(QStringLiteral("ＱＮＴミルトＫ－５８ＴＡ設定ユーティリティ"));
  setAccessibleName(windowTitle());
  // Only closing the main window ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* label = new QLabel(QStringLiteral("プログラムを起動中です．．．"), this);
  label->setObjectName(QStringLiteral("Label1"));
  label->setAccessibleName(label->text());
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  font.setPointSizeF(14.25);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 24, 32, 24);
  layout->addWidget(label);
  // Ties the window to the layout's size hint, so a longer text or larger font widens it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void Kidou::ShowCentred() {
  if (isVisible()) return;
  // The size must be final before the centring, or the window would sit off centre.
  adjustSize();
  CenterOnDesktop(*this);
  show();
  raise();
  activateWindow();
}

}  // namespace k58
