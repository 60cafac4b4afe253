/*
 * Builds the labels, buttons, read-only fields and lines of the display windows, each placed by
 * pixel position and owned by the parent widget it is given. PrepareClient comes first: it sets
 * the window's font and client size and returns the widget that the other helpers then take as
 * parent. Captions are read as UTF-8, object names as Latin-1.
 */
#include "display/DisplayWidgets.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <string>

#include "shell/ChildDialog.h"
#include "shell/Fonts.h"
#include "windows/Keyboard.h"

namespace k58::display {

QWidget* PrepareClient(ChildDialog& window, const char* lineName) {
  window.setFont(UiFont(kPGothic, 9));
  window.SetClientSize(kClientWidth, kClientHeight);
  QWidget* client = window.ClientArea();
  AddLine(client, lineName, 0, 0, 560);
  return client;
}

void PaintButtonFace(QWidget* field) {
  QPalette face = field->palette();
  // The text takes the face's own partner, so it keeps its contrast under
  // any theme.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // Each group is read and written separately, so a disabled field takes the theme's disabled
    // button colours, not the active ones.
    face.setColor(group, QPalette::Base, face.color(group, QPalette::Button));
    face.setColor(group, QPalette::Text, face.color(group, QPalette::ButtonText));
  }
  field->setPalette(face);
}

QLabel* AddLabel(QWidget* parent, const char* name, const char* caption, QRect place,
                 const QFont& font) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setObjectName(QLatin1String(name));
  label->setAccessibleName(label->text());
  label->setFont(font);
  label->setGeometry(place);
  return label;
}

QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, QRect place,
                       const QFont& font) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QLatin1String(name));
  button->setAccessibleName(button->text());
  button->setFont(font);
  // An auto-default button in a QDialog becomes the default as soon as it has the focus; with this
  // off, only an explicit setDefault gives a button that role.
  button->setAutoDefault(false);
  PressOnEnter(button);
  button->setGeometry(place);
  return button;
}

QLineEdit* AddReadOnlyField(QWidget* parent, const char* name, const QString& accessibleName,
                            QRect place, const QFont& font) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QLatin1String(name));
  field->setAccessibleName(accessibleName);
  field->setReadOnly(true);
  field->setFont(font);
  field->setGeometry(place);
  PaintButtonFace(field);
  return field;
}

QFrame* AddLine(QWidget* parent, const char* name, int x, int y, int width, bool black) {
  auto* line = new QFrame(parent);
  line->setObjectName(QLatin1String(name));
  line->setFrameShape(QFrame::HLine);
  if (black) {
    line->setFrameShadow(QFrame::Plain);
    // A plain HLine is drawn in the WindowText colour, so black has to go in through the palette.
    QPalette ink = line->palette();
    ink.setColor(QPalette::WindowText, Qt::black);
    line->setPalette(ink);
    line->setGeometry(x, y, width, 1);
  } else {
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(x, y, width, 2);
  }
  return line;
}

QString FromUtf8(const std::string& text) {
  // The explicit length keeps text that follows an embedded NUL.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace k58::display
