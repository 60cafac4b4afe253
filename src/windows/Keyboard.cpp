#include "windows/Keyboard.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

namespace k58 {
namespace {

class EnterPresses final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    auto* button = static_cast<QAbstractButton*>(watched);
    if (!button->isEnabled()) return false;
    button->animateClick();
    return true;
  }
};

// Only one option of the group is in the Tab chain: the selected one.
class SelectedTakesTab final : public QObject {
 public:
  explicit SelectedTakesTab(QButtonGroup* group) : QObject(group), group_(group) {
    connect(group, &QButtonGroup::buttonToggled, this, &SelectedTakesTab::Update);
  }
  void Watch(QAbstractButton* option) { option->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::ShowToParent ||
        e->type() == QEvent::HideToParent)
      Update();
    return false;
  }
  void Update() {
    const QList<QAbstractButton*> options = group_->buttons();
    QAbstractButton* tabStop = group_->checkedButton();
    if (!tabStop || !tabStop->isEnabled()) {
      tabStop = nullptr;
      for (QAbstractButton* option : options) {
        if (option->isEnabled() && !option->isHidden()) {
          tabStop = option;
          break;
        }
      }
    }
    for (QAbstractButton* option : options)
      option->setFocusPolicy(option == tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  }

 private:
  QPointer<QButtonGroup> group_;
};

}  // namespace

void PressOnEnter(QAbstractButton* button) { button->installEventFilter(new EnterPresses(button)); }

void TabToSelectedOption(QButtonGroup* group) {
  auto* keeper = group->findChild<SelectedTakesTab*>(QString(), Qt::FindDirectChildrenOnly);
  if (!keeper) {
    keeper = new SelectedTakesTab(group);
  }
  for (QAbstractButton* option : group->buttons()) {
    option->removeEventFilter(keeper);
    keeper->Watch(option);
  }
  keeper->Update();
}

}  // namespace k58
