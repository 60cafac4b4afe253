#include "shell/QtMessages.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

namespace k58 {
namespace {

const char* const kAnswerProperty = "k58Answer";
// What a title bar takes besides the title (the window's icon, three buttons,
// margins), and what a box has beside its text (the icon and margins).
constexpr int kTitleBarRoom = 110;
constexpr int kBesideText = 70;

// The mnemonic follows the caption as on the desktop's own Japanese boxes,
// "はい(&Y)"; the caption alone stays the button's name.
void AddButton(QMessageBox& box, const char* caption, QMessageBox::ButtonRole role, Answer answer,
               const char* objectName, char mnemonic = 0) {
  const QString shown = QString::fromUtf8(caption);
  QPushButton* button = box.addButton(
      mnemonic ? shown + QStringLiteral("(&%1)").arg(QLatin1Char(mnemonic)) : shown, role);
  button->setObjectName(QLatin1String(objectName));
  button->setAccessibleName(shown);
  button->setProperty(kAnswerProperty, static_cast<int>(answer));
}

std::unique_ptr<QMessageBox> MakeBox(const std::string& title, const std::string& text,
                                     QMessageBox::Icon icon, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setObjectName(QStringLiteral("MessageBox"));
  box->setWindowTitle(QString::fromStdString(title));
  box->setAccessibleName(box->windowTitle());
  box->setText(QtMessages::DisplayText(text));
  box->setTextFormat(Qt::PlainText);
  // QMessageBox wraps text wider than half the screen, and Japanese wraps at
  // any character: keep each line of the text whole. A box as narrow as
  // "ATｺﾏﾝﾄﾞｴﾗｰ" would leave the title bar no room for "ｴﾗｰﾒｯｾｰｼﾞ": the text
  // takes at least the title's width beside the icon.
  if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const int title = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle());
    const int text =
        label->fontMetrics().boundingRect(QRect(), Qt::TextExpandTabs, label->text()).width() + 2;
    label->setMinimumWidth(std::max(text, title + kTitleBarRoom - kBesideText));
  }
  box->setIcon(icon);
  box->setWindowModality(Qt::ApplicationModal);
  // Answering a box is never the end of the program, even where it had to be
  // shown without a window of its own.
  box->setAttribute(Qt::WA_QuitOnClose, false);
  return box;
}

}  // namespace

// Remembers the last window that was activated. Between a box closing and
// the window manager activating the window below, no window is active; a box
// shown in that gap (a command that fails right after its question was
// answered) would otherwise stand alone, outside its window.
class QtMessages::WindowTracker : public QObject {
 public:
  WindowTracker() { qApp->installEventFilter(this); }

  QWidget* LastActive() const {
    return lastActive_ && lastActive_->isVisible() ? lastActive_.data() : nullptr;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) {
      auto* window = qobject_cast<QWidget*>(watched);
      if (window && window->isWindow() && !qobject_cast<QMessageBox*>(window)) lastActive_ = window;
    }
    return false;
  }

 private:
  QPointer<QWidget> lastActive_;
};

QtMessages::QtMessages() : tracker_(std::make_unique<WindowTracker>()) {}

QtMessages::~QtMessages() = default;

QWidget* QtMessages::Owner() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return tracker_->LastActive();
}

QString QtMessages::DisplayText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

std::unique_ptr<QMessageBox> QtMessages::MakeStandardBox(StandardBox which, int portNumber,
                                                         QWidget* parent) {
  auto box =
      MakeBox(kStandardBoxTitle, StandardBoxText(which, portNumber), QMessageBox::Warning, parent);
  AddButton(*box, "OK", QMessageBox::AcceptRole, Answer::Ok, "OK");
  return box;
}

std::unique_ptr<QMessageBox> QtMessages::MakeQuestion(const std::string& title,
                                                      const std::string& text, Buttons buttons,
                                                      QWidget* parent) {
  auto box = MakeBox(title, text, QMessageBox::Warning, parent);
  if (buttons == Buttons::YesNoCancel) {
    AddButton(*box, "はい", QMessageBox::YesRole, Answer::Yes, "Yes", 'Y');
    AddButton(*box, "いいえ", QMessageBox::NoRole, Answer::No, "No", 'N');
    AddButton(*box, "キャンセル", QMessageBox::RejectRole, Answer::Cancel, "Cancel");
  } else {
    AddButton(*box, "OK", QMessageBox::AcceptRole, Answer::Ok, "OK");
    AddButton(*box, "キャンセル", QMessageBox::RejectRole, Answer::Cancel, "Cancel");
  }
  return box;
}

std::unique_ptr<QMessageBox> QtMessages::MakeInformation(const std::string& title,
                                                         const std::string& text, QWidget* parent) {
  auto box = MakeBox(title, text, QMessageBox::NoIcon, parent);
  AddButton(*box, "OK", QMessageBox::AcceptRole, Answer::Ok, "OK");
  return box;
}

std::unique_ptr<QMessageBox> QtMessages::MakeWarning(const std::string& title,
                                                     const std::string& text, QWidget* parent) {
  auto box = MakeBox(title, text, QMessageBox::Warning, parent);
  AddButton(*box, "OK", QMessageBox::AcceptRole, Answer::Ok, "OK");
  return box;
}

Answer QtMessages::AnswerOf(const QMessageBox& box) {
  // The close box and Escape count as the cancel button of a question.
  const QAbstractButton* pressed = box.clickedButton();
  if (!pressed) return Answer::Cancel;
  return static_cast<Answer>(pressed->property(kAnswerProperty).toInt());
}

void QtMessages::Show(StandardBox which, int portNumber) {
  MakeStandardBox(which, portNumber, Owner())->exec();
}

Answer QtMessages::Ask(const std::string& title, const std::string& text, Buttons buttons) {
  auto box = MakeQuestion(title, text, buttons, Owner());
  box->exec();
  return AnswerOf(*box);
}

void QtMessages::Inform(const std::string& title, const std::string& text) {
  MakeInformation(title, text, Owner())->exec();
}

void QtMessages::Warn(const std::string& title, const std::string& text) {
  MakeWarning(title, text, Owner())->exec();
}

}  // namespace k58
