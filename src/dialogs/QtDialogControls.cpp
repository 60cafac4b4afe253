/*
 * Turns a form's layout table into Qt widgets and lets the dialog logic read and change them by
 * key. The constructor takes the table row by row, has Create make each widget inside its parent,
 * and enters it in widgets_; option buttons also join a group in groups_. A row may therefore
 * refer only to rows before it as its parent. Later calls look a control up by key, or a group by
 * name, and an unknown key or a wrong kind throws std::logic_error. Qt parents own the widgets and
 * the maps hold bare pointers, so the client area must outlive their use.
 */
#include "dialogs/QtDialogControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <algorithm>
#include <stdexcept>

#include "settings/DigitFilter.h"
#include "windows/Keyboard.h"

namespace k58 {
namespace {

// The size is passed along because a string_view need not end in a null character.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Each control carries its key under this property, which lets KeyOf get from a widget back to its
// key.
constexpr const char* kKeyProperty = "k58key";

// Multi-line fields hold CR LF between lines; the editor keeps plain "\n".
QString ForEditor(const std::string& text) { return Q(text).replace(QStringLiteral("\r\n"), "\n"); }
// Reverses ForEditor: "A\r\nB" is edited as "A\nB" and read back as "A\r\nB". The copy is needed
// because replace changes the string it is called on.
std::string FromEditor(const QString& text) {
  return QString(text).replace('\n', QStringLiteral("\r\n")).toStdString();
}

void FilterDigits(QLineEdit* field, const QString& text) {
  // The caret counts characters, Qt counts UTF-16 units.
  const int caret = static_cast<int>(text.left(field->cursorPosition()).toUcs4().size());
  // For a caret behind one character outside the basic plane, cursorPosition is 2 and the caret
  // passed here is 1.
  const DigitFiltered filtered = DigitFilter(text.toStdString(), caret);
  // This return also ends the recursion: setText below emits textChanged again, and the nested
  // call finds nothing left to filter.
  if (filtered.text == text.toStdString()) return;
  field->setText(QString::fromStdString(filtered.text));  // all digits now: no further change
  // Must follow setText, which moves the caret to the end. The count of characters fits Qt's units
  // again, since a digit takes one unit.
  field->setCursorPosition(filtered.caret);
}

// A frame whose line runs through the middle of its title, where the layout
// expects it, so that the first row of controls (placed just below that line)
// stays inside the frame; styles that put the title above the line would
// draw the line through that row. Should a larger font bring the middle
// lower, the line stays above the topmost control.
class Frame final : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 private:
  // The first row the style inks when asked for a frame from the top.
  int RoomAboveFrame(QStyleOptionFrame frame) const {
    // The style is tried out on a transparent image, as it offers no direct answer to where its
    // line will fall. The option is passed by value, so the caller's rectangle stays as it was.
    QImage probe(64, 96, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    frame.rect = probe.rect();
    {
      // The inner block ends the painter before the pixels are read.
      QPainter painter(&probe);
      style()->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter, this);
    }
    for (int y = 0; y < probe.height(); ++y) {
      for (int x = 0; x < probe.width(); ++x) {
        if (qAlpha(probe.pixel(x, y)) != 0) return y;
      }
    }
    // The style drew nothing within the probe, so no correction is made.
    return 0;
  }

 protected:
  // Replaces the group box's own painting: find the title's place, derive the height of the line
  // from it, draw the frame with a gap for the title, then the title itself.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionGroupBox box;
    initStyleOption(&box);
    QRect label =
        style()->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, this);
    // The title stands on the line, a little in from the corner; in a frame
    // too narrow for that (the i-number grid's TEL1, TEL2, ﾃﾞｰﾀ) it is centred.
    constexpr int kTitleIndent = 6;
    // A title 30 wide needs 42 with both indents. In a frame 40 wide it is centred instead, at (40
    // - 30) / 2 = 5; a title wider than its frame starts at 1.
    const int indent = label.width() + 2 * kTitleIndent <= width()
                           ? kTitleIndent
                           : std::max(1, (width() - label.width()) / 2);
    // Moves the title only to the right; a style that already places it further in keeps its
    // place.
    if (label.left() < indent) label.translate(indent - label.left(), 0);
    int line = title().isEmpty() ? 0 : label.center().y();
    for (const QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      // With the title's middle at 9 and the topmost control at 8, the line goes to 6. Hidden
      // controls do not push it up.
      if (!child->isHidden()) line = std::min(line, child->y() - 2);
    }
    QStyleOptionFrame frame;
    // The box option is not a frame option, so only their common base is assigned as a whole; the
    // frame's own fields are copied one by one.
    frame.QStyleOption::operator=(box);
    frame.features = box.features;
    frame.lineWidth = box.lineWidth;
    frame.midLineWidth = box.midLineWidth;
    // Some styles leave room for a title above the frame they draw.
    const int room = RoomAboveFrame(frame);
    frame.rect = rect().adjusted(0, std::max(line, 0) - room, 0, 0);
    painter.save();
    // Cuts the title, with 2 pixels on either side, out of the drawing area, so that the line
    // stops beside it. The restore below lifts the clip again, or the title would not appear
    // either.
    if (!title().isEmpty()) painter.setClipRegion(QRegion(rect()) - label.adjusted(-2, 0, 2, 0));
    painter.drawPrimitive(QStyle::PE_FrameGroupBox, frame);
    painter.restore();
    if (!title().isEmpty())
      painter.drawItemText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                           palette(), isEnabled(), title(), QPalette::WindowText);
  }
};

}  // namespace

QtDialogControls::QtDialogControls(QWidget* client, std::span<const ControlSpec> layout)
    : client_(client) {
  for (const ControlSpec& spec : layout) {
    // Widget throws for a parent that has not been created yet, so frames must stand before their
    // contents in the table.
    QWidget* container = spec.parent.empty() ? client : Widget(spec.parent);
    QWidget* widget = Create(spec, container, layout);
    widget->setGeometry(spec.left, spec.top, spec.width, spec.height);
    widget->setObjectName(Q(spec.name));
    widget->setProperty(kKeyProperty, Q(ControlKey(spec)));
    if (spec.index >= 0) widget->setProperty("index", spec.index);
    const std::string name = AccessibleNameOf(spec, layout);
    // Set after Create, so a name found here replaces the one a value field took from its frame.
    if (!name.empty()) widget->setAccessibleName(Q(name));
    if (spec.flags & kHidden) widget->hide();
    // Keys have to be unique within a form: emplace keeps the first widget entered under a key.
    widgets_.emplace(ControlKey(spec), widget);
  }
  // Has to wait for the end of the loop, when every group has all its buttons.
  for (auto& [name, group] : groups_) TabToSelectedOption(group.buttons);
}

// Makes only the widget and what belongs to its kind; position, key and hiding are left to the
// constructor. The throw after the switch catches a kind outside the enumeration.
QWidget* QtDialogControls::Create(const ControlSpec& spec, QWidget* container,
                                  std::span<const ControlSpec> layout) {
  const QString caption = Q(spec.caption);
  switch (spec.kind) {
    case ControlKind::Line: {
      auto* line = new QFrame(container);
      line->setFrameShape(QFrame::HLine);
      line->setFrameShadow(QFrame::Sunken);
      return line;
    }
    case ControlKind::Frame:
      return new Frame(caption, container);
    case ControlKind::OptionButton:
      return CreateOption(spec, container);
    case ControlKind::CheckBox:
      return new QCheckBox(caption, container);
    case ControlKind::Label: {
      auto* label = new QLabel(caption, container);
      // Adapter text is shown as it is, never interpreted as markup.
      label->setTextFormat(Qt::PlainText);
      // Captions may wrap; a label without a caption is a value field and stays on one line.
      label->setWordWrap(!caption.isEmpty());
      if (caption.isEmpty()) {
        // A value field: bordered, named for a screen reader by its frame,
        // its value readable as the description.
        label->setFrameShape(QFrame::Box);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (auto* frame = qobject_cast<QGroupBox*>(container))
          label->setAccessibleName(frame->title());
      }
      return label;
    }
    case ControlKind::Button:
      return new QPushButton(caption, container);
    case ControlKind::TextField:
      return CreateTextField(spec, container);
    case ControlKind::ComboBox: {
      auto* list = new QComboBox(container);
      list->setEditable(false);
      for (std::string_view entry : spec.entries) list->addItem(Q(entry));
      // Qt selects the first entry when one is added to an empty list, so the selection is taken
      // back to none.
      list->setCurrentIndex(-1);
      // Named by its label through the buddy relation; a list inside a
      // titled frame is labelled by the frame.
      if (!spec.nameFrom[0].empty()) {
        const ControlSpec* label = FindControl(layout, spec.nameFrom[0]);
        // The label must come before its list in the table, since Widget finds only controls
        // already created. A name source of another kind gets no buddy.
        if (label && label->kind == ControlKind::Label)
          qobject_cast<QLabel*>(Widget(spec.nameFrom[0]))->setBuddy(list);
      }
      return list;
    }
  }
  throw std::logic_error("unknown control kind");
}

// The length limit and the digit filter apply to single-line fields only.
QWidget* QtDialogControls::CreateTextField(const ControlSpec& spec, QWidget* container) {
  if (spec.flags & kMultiLine) {
    auto* box = new QPlainTextEdit(container);
    box->setReadOnly(spec.flags & kReadOnly);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    return box;
  }
  auto* field = new QLineEdit(container);
  field->setReadOnly(spec.flags & kReadOnly);
  // Zero means no limit of the form's own; Qt's default stays.
  if (spec.maxLength > 0) field->setMaxLength(spec.maxLength);
  if (spec.flags & kDigits) {
    // textChanged also fires for setText, unlike textEdited, so values filled in by the program
    // are filtered too.
    QObject::connect(field, &QLineEdit::textChanged, field,
                     [field](const QString& text) { FilterDigits(field, text); });
  }
  return field;
}

// The first option of a name creates its group, later ones join it. Which options exclude each
// other thus follows from the name, not from the frame they lie in.
QWidget* QtDialogControls::CreateOption(const ControlSpec& spec, QWidget* container) {
  auto* option = new QRadioButton(Q(spec.caption), container);
  Group& group = groups_[std::string(spec.name)];
  if (!group.buttons) {
    group.buttons = new QButtonGroup(client_);
    group.buttons->setObjectName(Q(spec.name));
    const std::string name(spec.name);
    // The lambda holds its own copy of the name and looks at OptionClicked only on a click, so the
    // callback can be set after construction. It captures this, so the object must live as long as
    // clicks can arrive. Select does not trigger it, since idClicked reports clicks and not
    // setChecked.
    QObject::connect(group.buttons, &QButtonGroup::idClicked, client_, [this, name](int id) {
      if (OptionClicked) OptionClicked(name, id);
    });
  }
  // The form's index serves as the button id, so idClicked delivers it without translation.
  group.buttons->addButton(option, spec.index);
  group.options[spec.index] = option;
  return option;
}

QWidget* QtDialogControls::Widget(std::string_view key) const {
  auto it = widgets_.find(key);
  if (it == widgets_.end()) throw std::logic_error("no control " + std::string(key));
  return it->second;
}

// Never returns null: a control of another kind is a mistake in the calling code and throws with
// its key.
template <typename T>
static T* As(QWidget* widget, std::string_view key) {
  auto* typed = qobject_cast<T*>(widget);
  if (!typed) throw std::logic_error(std::string(key) + " is of another kind");
  return typed;
}

const QtDialogControls::Group& QtDialogControls::FindGroup(std::string_view name) const {
  auto it = groups_.find(name);
  if (it == groups_.end()) throw std::logic_error("no option group " + std::string(name));
  return it->second;
}

QRadioButton* QtDialogControls::Option(std::string_view group, int index) const {
  const Group& g = FindGroup(group);
  auto it = g.options.find(index);
  if (it == g.options.end())
    throw std::logic_error("no option " + std::to_string(index) + " in " + std::string(group));
  return it->second;
}

QAbstractButton* QtDialogControls::Button(std::string_view key) const {
  return As<QAbstractButton>(Widget(key), key);
}

QCheckBox* QtDialogControls::CheckBox(std::string_view key) const {
  return As<QCheckBox>(Widget(key), key);
}

QLineEdit* QtDialogControls::LineEdit(std::string_view key) const {
  return As<QLineEdit>(Widget(key), key);
}

QComboBox* QtDialogControls::ComboBox(std::string_view key) const {
  return As<QComboBox>(Widget(key), key);
}

// Inner parts of a control carry no key of their own, so the viewport of a multi-line field, for
// example, leads up to the field's key.
std::string QtDialogControls::KeyOf(const QWidget* widget) const {
  for (; widget && widget != client_; widget = widget->parentWidget()) {
    const QVariant key = widget->property(kKeyProperty);
    if (key.isValid()) return key.toString().toStdString();
  }
  return {};
}

std::optional<int> QtDialogControls::Selected(std::string_view group) const {
  for (const auto& [index, option] : FindGroup(group).options) {
    if (option->isChecked()) return index;
  }
  return std::nullopt;
}

bool QtDialogControls::Checked(std::string_view checkBox) const {
  return CheckBox(checkBox)->isChecked();
}

std::string QtDialogControls::Text(std::string_view key) const {
  QWidget* widget = Widget(key);
  if (auto* field = qobject_cast<QLineEdit*>(widget)) return field->text().toStdString();
  if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) return FromEditor(box->toPlainText());
  // What is neither kind of text field must be a label; for a button or a list this throws.
  return As<QLabel>(widget, key)->text().toStdString();
}

std::optional<int> QtDialogControls::SelectedEntry(std::string_view list) const {
  const int index = ComboBox(list)->currentIndex();
  if (index < 0) return std::nullopt;
  return index;
}

std::string QtDialogControls::EntryText(std::string_view list, int position) const {
  QComboBox* combo = ComboBox(list);
  // Qt would answer a position out of range with an empty text, which could pass for a real entry.
  if (position < 0 || position >= combo->count())
    throw std::logic_error("no entry " + std::to_string(position) + " in " + std::string(list));
  return combo->itemText(position).toStdString();
}

// A group counts as enabled when at least one of its options is. Qt includes the parents in
// isEnabled, so a control in a greyed frame reports false.
bool QtDialogControls::Enabled(std::string_view key) const {
  if (auto group = groups_.find(key); group != groups_.end()) {
    for (const auto& [index, option] : group->second.options) {
      if (option->isEnabled()) return true;
    }
    return false;
  }
  return Widget(key)->isEnabled();
}

void QtDialogControls::Select(std::string_view group, std::optional<int> index) {
  // Looked up first, so an unknown group throws even when nothing is to be selected.
  const Group& g = FindGroup(group);
  if (index) {
    // The group is exclusive, so Qt unchecks the option selected before.
    Option(group, *index)->setChecked(true);
    return;
  }
  // An exclusive group refuses to uncheck its last checked button.
  g.buttons->setExclusive(false);
  for (const auto& [i, option] : g.options) option->setChecked(false);
  // Without this, later clicks could leave several options of the group checked.
  g.buttons->setExclusive(true);
}

void QtDialogControls::SetChecked(std::string_view checkBox, bool checked) {
  CheckBox(checkBox)->setChecked(checked);
}

void QtDialogControls::SetText(std::string_view key, const std::string& text) {
  QWidget* widget = Widget(key);
  if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    field->setText(QString::fromStdString(text));
    // Shows the beginning of a text longer than its field; setText leaves the caret at the end.
    field->setCursorPosition(0);
    return;
  }
  if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
    box->setPlainText(ForEditor(text));
    return;
  }
  auto* label = As<QLabel>(widget, key);
  label->setText(QString::fromStdString(text));
  // A value field says its value to a screen reader too.
  if (label->frameShape() == QFrame::Box) label->setAccessibleDescription(label->text());
}

void QtDialogControls::SelectEntry(std::string_view list, std::optional<int> position) {
  QComboBox* combo = ComboBox(list);
  if (position && (*position < 0 || *position >= combo->count()))
    throw std::logic_error("no entry " + std::to_string(*position) + " in " + std::string(list));
  // No position becomes -1, Qt's value for no entry, the counterpart of what SelectedEntry reads.
  combo->setCurrentIndex(position.value_or(-1));
}

// Matches the whole text, including case; of equal entries the first is found.
std::optional<int> QtDialogControls::FindEntry(std::string_view list, std::string_view text) const {
  const int index = ComboBox(list)->findText(Q(text), Qt::MatchExactly);
  if (index < 0) return std::nullopt;
  return index;
}

// A group's name switches all its options, while the key of one option, such as "Option7(2)", is
// no group name and switches just that button.
void QtDialogControls::SetEnabled(std::string_view key, bool enabled) {
  if (auto it = groups_.find(key); it != groups_.end()) {
    for (const auto& [index, option] : it->second.options) option->setEnabled(enabled);
    return;
  }
  Widget(key)->setEnabled(enabled);
}

void QtDialogControls::SetVisible(std::string_view key, bool visible) {
  Widget(key)->setVisible(visible);
}

// Asks whether the control itself was hidden, so it holds before the dialog is shown as well; a
// control inside a hidden frame still counts as visible.
bool QtDialogControls::Visible(std::string_view key) const { return !Widget(key)->isHidden(); }

void QtDialogControls::SetFocus(std::string_view key) { Widget(key)->setFocus(); }

}  // namespace k58
