#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <string>

namespace k58 {
class ChildDialog;
}
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The few kinds of control the display windows are made of, placed at their
// pixel positions, each with its form name as objectName and a name a
// screen reader can say.
namespace k58::display {

// The client area below the help menu; the bottom buttons end at y 337.
inline constexpr int kClientWidth = 563;
inline constexpr int kClientHeight = 345;

// Gives a display window its face and size and draws the line under its
// menu; returns the client area for the controls.
QWidget* PrepareClient(ChildDialog& window, const char* lineName);

QLabel* AddLabel(QWidget* parent, const char* name, const char* caption, QRect place,
                 const QFont& font);
QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, QRect place,
                       const QFont& font);
// Read-only text on the button face, as the adapter's data is shown.
void PaintButtonFace(QWidget* field);
// A read-only field on the button-face background.
QLineEdit* AddReadOnlyField(QWidget* parent, const char* name, const QString& accessibleName,
                            QRect place, const QFont& font);
// A horizontal line from x to x + width at y; sunken, or black when plain.
QFrame* AddLine(QWidget* parent, const char* name, int x, int y, int width, bool black = false);

// The adapter's text, UTF-8, for a widget.
QString FromUtf8(const std::string& text);

}  // namespace k58::display
