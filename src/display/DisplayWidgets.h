#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <string>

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

QLabel* AddLabel(QWidget* parent, const char* name, const char* caption, QRect place,
                 const QFont& font);
QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, QRect place,
                       const QFont& font);
// A read-only field on the button-face background.
QLineEdit* AddReadOnlyField(QWidget* parent, const char* name, const QString& accessibleName,
                            QRect place, const QFont& font);
// A horizontal line from x to x + width at y; sunken, or black when plain.
QFrame* AddLine(QWidget* parent, const char* name, int x, int y, int width, bool black = false);

// The adapter's text, UTF-8, for a widget.
QString FromUtf8(const std::string& text);

}  // namespace k58::display
