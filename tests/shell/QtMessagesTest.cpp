#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

#include "UiRig.h"
#include "shell/QtMessages.h"
#include "shell/ShellTexts.h"

namespace k58 {
namespace {

// The captions the windows give, by which the buttons are named; the shown
// text may add a mnemonic.
QStringList Captions(const QMessageBox& box) {
  QStringList captions;
  for (QAbstractButton* b : box.buttons()) captions << b->accessibleName();
  captions.sort();
  return captions;
}

QStringList Shown(const QMessageBox& box) {
  QStringList shown;
  for (QAbstractButton* b : box.buttons()) shown << b->text();
  shown.sort();
  return shown;
}

TEST(QtMessages, StandardBoxesHaveTheirTitleTextIconAndOneOkButton) {
  const struct {
    StandardBox box;
    int port;
    const char* text;
  } cases[] = {
      {StandardBox::InputError, 0, "入力ｴﾗｰ"},
      {StandardBox::AtCommandError, 0, "ATｺﾏﾝﾄﾞｴﾗｰ"},
      {StandardBox::PortError, 3, "COMﾎﾟｰﾄ 3 がｵｰﾌﾟﾝできません。"},
      {StandardBox::UpdateIncomplete, 0,
       "ＱＮＴミルトＫ－５８ＴＡがバージョンアップ未完状態のため、\n"
       "バージョンアップ以外の機能を実行することができません。"},
  };
  // The port matters for PortError alone, where 3 appears inside the text; the other boxes are
  // given 0 and show no number.
  for (const auto& c : cases) {
    auto box = QtMessages::MakeStandardBox(c.box, c.port);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("ｴﾗｰﾒｯｾｰｼﾞ"));
    EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(Captions(*box), QStringList{QStringLiteral("OK")});
  }
}

TEST(QtMessages, QuestionsHaveJapaneseButtonsWhateverTheLocale) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  auto save = QtMessages::MakeQuestion(kSaveTitle, kSaveText, Buttons::YesNoCancel);
  EXPECT_EQ(save->windowTitle(), QStringLiteral("保存"));
  EXPECT_EQ(save->icon(), QMessageBox::Warning);
  EXPECT_EQ(Captions(*save), (QStringList{QStringLiteral("いいえ"), QStringLiteral("はい"),
                                          QStringLiteral("キャンセル")}));
  // Mnemonics as on the desktop's own Japanese boxes.
  EXPECT_EQ(Shown(*save), (QStringList{QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)"),
                                       QStringLiteral("キャンセル")}));
  EXPECT_EQ(save->findChild<QPushButton*>(QStringLiteral("Yes"))->shortcut(),
            QKeySequence(Qt::ALT | Qt::Key_Y));
  EXPECT_EQ(save->findChild<QPushButton*>(QStringLiteral("No"))->shortcut(),
            QKeySequence(Qt::ALT | Qt::Key_N));
  EXPECT_EQ(save->text().count(QLatin1Char('\n')), 2);
  EXPECT_FALSE(save->text().contains(QLatin1Char('\r')));
  EXPECT_TRUE(save->text().endsWith(QStringLiteral("\n  保存されません｡）")));

  auto restore = QtMessages::MakeQuestion(kRestoreTitle, kRestoreText, Buttons::OkCancel);
  EXPECT_EQ(Captions(*restore), (QStringList{QStringLiteral("OK"), QStringLiteral("キャンセル")}));
  EXPECT_EQ(restore->text().count(QLatin1Char('\n')), 4);

  auto version = QtMessages::MakeInformation(kVersionTitle, kVersionText);
  EXPECT_EQ(version->icon(), QMessageBox::NoIcon);
  EXPECT_EQ(version->text(), QStringLiteral("ＱＮＴミルトＫ－５８ＴＡ設定ユーティリティ\n\n"
                                            "                 Ｖｅｒ１．６０\n"));
  QLocale::setDefault(QLocale::system());
}

// Japanese text wraps at any character, so a wrapped line would break
// mid-word: every line of the text must fit the box as laid out.
TEST(QtMessages, EveryLineOfALongQuestionStaysWhole) {
  for (const char* text : {kSaveText, kRestoreText}) {
    auto box = QtMessages::MakeQuestion("t", text, Buttons::OkCancel);
    box->show();
    // Qt gives this object name to the text label inside a QMessageBox. The box is shown first
    // because the label has its final width only after layout.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    for (const QString& line : box->text().split(QLatin1Char('\n'))) {
      EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->width()) << line.toStdString();
    }
    box->hide();
  }
}

TEST(QtMessages, AskReturnsTheAnswerOfThePressedButton) {
  const struct {
    Buttons buttons;
    const char* press;  // objectName of the button, "" for Escape, or a mnemonic's letter
    Answer answer;
  } cases[] = {
      {Buttons::YesNoCancel, "Yes", Answer::Yes},
      {Buttons::YesNoCancel, "y", Answer::Yes},
      {Buttons::YesNoCancel, "n", Answer::No},
      {Buttons::YesNoCancel, "No", Answer::No},
      {Buttons::YesNoCancel, "Cancel", Answer::Cancel},
      {Buttons::YesNoCancel, "", Answer::Cancel},
      {Buttons::OkCancel, "OK", Answer::Ok},
      {Buttons::OkCancel, "", Answer::Cancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.press);
    QtMessages messages;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      const QString press = QLatin1String(c.press);
      // A key the box ignores must fail the case, not leave the box open.
      QTimer::singleShot(1000, box, [box] { box->done(-1); });
      if (press.size() == 1)
        QTest::keyClick(box, press.back().toLatin1());
      else if (!press.isEmpty())
        box->findChild<QPushButton*>(press)->click();
      else
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(messages.Ask("t", "q", c.buttons), c.answer);
  }
}

// Qt's own texts in the windows (a text field's context menu, the buttons of
// Qt's boxes and of the file dialog) are Japanese like everything around
// them: nothing but the accelerator and the shortcut stays in Latin letters.
TEST(QtJapanese, QtsOwnTextsInTheWindowsAreJapanese) {
  QLineEdit field;
  std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
  QStringList texts;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) texts << action->text();
  QMessageBox box(QMessageBox::Question, QString(), QString(),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  for (QAbstractButton* button : box.buttons()) texts << button->text();
  // Three texts come from the box, so at least four must come from the menu; without this check an
  // empty list would pass the loop.
  ASSERT_GE(texts.size(), 7);
  // Removes what may stay Latin: an accelerator in brackets, a tab with the shortcut after it, and
  // a lone &. For example, コピー(&C) followed by a tab and Ctrl+C leaves コピー.
  const QRegularExpression accelerator(QStringLiteral("\\(&.\\)|\\t.*$|&"));
  const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
  for (QString text : texts) {
    // remove() changes the text in place, so a copy is kept to show the whole entry on failure.
    const QString original = text;
    EXPECT_FALSE(text.remove(accelerator).contains(latin)) << original.toStdString();
  }
}

}  // namespace
}  // namespace k58
