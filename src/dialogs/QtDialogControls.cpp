#include "dialogs/QtDialogControls.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <stdexcept>

namespace k58 {
namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QtDialogControls::QtDialogControls(QWidget* client, std::span<const ControlSpec> layout) {
  for (const ControlSpec& spec : layout) {
    QWidget* container = spec.parent.empty() ? client : Widget(spec.parent);
    QWidget* widget = Create(spec, container);
    widget->setGeometry(spec.left, spec.top, spec.width, spec.height);
    widget->setObjectName(Q(spec.name));
  }
}

QWidget* QtDialogControls::Create(const ControlSpec& spec, QWidget* container) {
  const QString caption = Q(spec.caption);
  switch (spec.kind) {
    case ControlKind::Line: {
      auto* line = new QFrame(container);
      line->setFrameShape(QFrame::HLine);
      line->setFrameShadow(QFrame::Sunken);
      widgets_.emplace(spec.name, line);
      return line;
    }
    case ControlKind::Frame: {
      auto* frame = new QGroupBox(caption, container);
      frame->setAccessibleName(caption);
      widgets_.emplace(spec.name, frame);
      return frame;
    }
    case ControlKind::OptionButton: {
      auto* option = new QRadioButton(caption, container);
      option->setAccessibleName(caption);
      option->setProperty("index", spec.index);
      Group& group = groups_[std::string(spec.name)];
      if (!group.buttons) {
        group.buttons = new QButtonGroup(container);
        group.buttons->setObjectName(Q(spec.name));
        const std::string name(spec.name);
        QObject::connect(group.buttons, &QButtonGroup::idClicked, container, [this, name](int id) {
          if (OptionClicked) OptionClicked(name, id);
        });
      }
      group.buttons->addButton(option, spec.index);
      if (static_cast<int>(group.options.size()) <= spec.index)
        group.options.resize(spec.index + 1);
      group.options[spec.index] = option;
      return option;
    }
    case ControlKind::Label: {
      auto* label = new QLabel(caption, container);
      // Adapter text is shown as it is, never interpreted as markup.
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(!caption.isEmpty());
      if (caption.isEmpty()) {
        // A value field: bordered, named for a screen reader by its frame.
        label->setFrameShape(QFrame::Box);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (auto* frame = qobject_cast<QGroupBox*>(container))
          label->setAccessibleName(frame->title());
      } else {
        label->setAccessibleName(caption);
      }
      widgets_.emplace(spec.name, label);
      return label;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(caption, container);
      button->setAccessibleName(caption);
      widgets_.emplace(spec.name, button);
      return button;
    }
  }
  throw std::logic_error("unknown control kind");
}

QWidget* QtDialogControls::Widget(std::string_view name) const {
  auto it = widgets_.find(name);
  if (it == widgets_.end()) throw std::logic_error("no control " + std::string(name));
  return it->second;
}

const QtDialogControls::Group& QtDialogControls::FindGroup(std::string_view name) const {
  auto it = groups_.find(name);
  if (it == groups_.end()) throw std::logic_error("no option group " + std::string(name));
  return it->second;
}

QRadioButton* QtDialogControls::Option(std::string_view group, int index) const {
  const Group& g = FindGroup(group);
  if (index < 0 || index >= static_cast<int>(g.options.size()))
    throw std::logic_error("no option " + std::to_string(index) + " in " + std::string(group));
  return g.options[index];
}

QAbstractButton* QtDialogControls::Button(std::string_view name) const {
  auto* button = qobject_cast<QAbstractButton*>(Widget(name));
  if (!button) throw std::logic_error(std::string(name) + " is no button");
  return button;
}

std::optional<int> QtDialogControls::Selected(std::string_view group) const {
  const Group& g = FindGroup(group);
  for (std::size_t i = 0; i < g.options.size(); ++i) {
    if (g.options[i]->isChecked()) return static_cast<int>(i);
  }
  return std::nullopt;
}

void QtDialogControls::Select(std::string_view group, std::optional<int> index) {
  const Group& g = FindGroup(group);
  if (index) {
    Option(group, *index)->setChecked(true);
    return;
  }
  // An exclusive group refuses to uncheck its last checked button.
  g.buttons->setExclusive(false);
  for (QRadioButton* option : g.options) option->setChecked(false);
  g.buttons->setExclusive(true);
}

void QtDialogControls::SetEnabled(std::string_view control, bool enabled) {
  if (auto it = groups_.find(control); it != groups_.end()) {
    for (QRadioButton* option : it->second.options) option->setEnabled(enabled);
    return;
  }
  Widget(control)->setEnabled(enabled);
}

void QtDialogControls::SetText(std::string_view label, const std::string& text) {
  auto* widget = qobject_cast<QLabel*>(Widget(label));
  if (!widget) throw std::logic_error(std::string(label) + " is no label");
  widget->setText(QString::fromStdString(text));
}

}  // namespace k58
