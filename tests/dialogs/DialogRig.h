#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "../startup/SimRig.h"
#include "dialogs/SettingsDialog.h"
#include "image/ReadSettingsImage.h"
#include "shell/AppContext.h"
#include "support/TempBackups.h"

namespace k58 {

// A settings dialog's world: a session connected to the in-memory simulated
// adapter on the virtual clock, the image read from it, boxes and help
// recorded.
struct DialogRig : ConnectedRig {
  explicit DialogRig(std::string version = "1.60")
      : ConnectedRig(Adapter(230400, true, true, std::move(version))) {
    EXPECT_TRUE(ReadSettingsImage(session.link, session.image));
    adapter.ClearTranscript();
  }
  template <typename Dialog, typename... Args>
  QPointer<Dialog> Open(Args... args) {
    auto* dialog = new Dialog(ctx, nullptr, args...);
    dialog->OpenAtParent();
    QApplication::setActiveWindow(dialog);
    return dialog;
  }
  TempBackups kept;
  AppContext ctx{session, messages, help, kept.backups};
};

// On the indicator: a check box or option reacts to clicks on its box.
inline void ClickBox(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Lets a closed dialog's deferred deletion run.
template <typename T>
bool Gone(const QPointer<T>& dialog) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return dialog.isNull();
}

// Every control of a settings dialog stands at its place inside its
// container, carries its form name, and has the name a screen reader says:
// its caption, the captions the layout lists, or for a drop-down list a
// label relation. Those `grown` to their text keep their left edge and at
// least their size.
inline void ExpectLayout(SettingsDialog& dialog, std::span<const ControlSpec> layout,
                         const std::vector<std::string>& grown = {}) {
  QtDialogControls& controls = dialog.Controls();
  for (const ControlSpec& spec : layout) {
    const std::string key = ControlKey(spec);
    SCOPED_TRACE(key);
    QWidget* widget = controls.Widget(key);
    EXPECT_EQ(widget->objectName().toStdString(), std::string(spec.name));
    if (std::find(grown.begin(), grown.end(), key) != grown.end()) {
      EXPECT_EQ(widget->x(), spec.left);
      EXPECT_GE(widget->width(), spec.width);
      EXPECT_GE(widget->height(), spec.height);
    } else {
      EXPECT_EQ(widget->geometry(), QRect(spec.left, spec.top, spec.width, spec.height));
    }
    EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()));
    if (!spec.parent.empty()) {
      EXPECT_EQ(widget->parentWidget(), controls.Widget(spec.parent));
    }
    if (spec.kind == ControlKind::Line) continue;
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
      QAccessibleInterface* item = QAccessible::queryAccessibleInterface(list);
      const auto labels = item->relations(QAccessible::Label);
      ASSERT_FALSE(labels.empty()) << "a drop-down list without a label";
      EXPECT_FALSE(labels.front().first->text(QAccessible::Name).isEmpty());
      continue;
    }
    const std::string name = AccessibleNameOf(spec, layout);
    if (!name.empty()) {
      EXPECT_EQ(widget->accessibleName().toStdString(), name);
    }
    const bool hint = spec.flags & kHidden;
    if (!hint) {
      EXPECT_FALSE(widget->accessibleName().isEmpty());
    }
    // The caption shows whole.
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 8, spec.width);
    } else if (auto* box = qobject_cast<QAbstractButton*>(widget); box && !spec.caption.empty()) {
      EXPECT_LE(box->sizeHint().width(), spec.width);
    }
  }
}

}  // namespace k58
