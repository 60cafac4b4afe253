#include "startup/ComSel.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "platform/OpenFailure.h"
#include "platform/PortNames.h"
#include "startup/CenterOnDesktopQt.h"

namespace k58 {

namespace {

// The device a COM number stands for, so that a person can tell which one is
// their USB cable: the name, where a stable by-id name leads, or that it is
// missing.
QStringList DeviceLines(int portNumber) {
  const PortMapping mapping = MapComPort(portNumber);
  const DeviceFacts facts = InspectDevice(mapping.path);
  QStringList lines{QString::fromStdString(mapping.path)};
  if (!facts.exists) {
    lines << QStringLiteral("（デバイスがありません）");
  } else if (!facts.target.empty() && facts.target != mapping.path) {
    lines << QStringLiteral("→ ") + QString::fromStdString(facts.target);
  }
  return lines;
}

}  // namespace

ComSel::ComSel(int currentPort, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      chosen_(currentPort) {
  setObjectName(QStringLiteral("ComSel"));
  setWindowTitle(QStringLiteral("通信ﾎﾟｰﾄ選択"));
  setAccessibleName(windowTitle());
  setModal(true);
  // Only closing the main window ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  setFixedSize(400, 230);

  auto* label1 = new QLabel(QStringLiteral("通信ﾎﾟｰﾄを変更し、「ＯＫ」を選択してください。"), this);
  label1->setObjectName(QStringLiteral("Label1"));
  label1->setGeometry(16, 12, 370, 20);
  auto* label2 =
      new QLabel(QStringLiteral("プログラムを終了する場合は「ｷｬﾝｾﾙ」を選択してください。"), this);
  label2->setObjectName(QStringLiteral("Label2"));
  label2->setGeometry(16, 34, 370, 20);
  for (QLabel* l : {label1, label2}) l->setAccessibleName(l->text());

  auto* frame = new QGroupBox(QStringLiteral("通信ﾎﾟｰﾄ"), this);
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setAccessibleName(frame->title());
  frame->setGeometry(16, 62, 368, 110);
  auto* group = new QButtonGroup(this);
  for (int i = 0; i < 9; ++i) {
    auto* option = new QRadioButton(QStringLiteral("COM%1").arg(i + 1), frame);
    option->setObjectName(QStringLiteral("Option(%1)").arg(i));
    option->setAccessibleName(option->text());
    const QStringList device = DeviceLines(i + 1);
    option->setToolTip(device.join(QLatin1Char('\n')));
    option->setAccessibleDescription(device.join(QLatin1Char(' ')));
    option->setGeometry(24 + (i / 3) * 120, 24 + (i % 3) * 26, 90, 22);
    group->addButton(option, i);
    Option[static_cast<std::size_t>(i)] = option;
  }
  // No option stands for a port outside 1 to 9; COM1 is then offered.
  const int index = currentPort >= 1 && currentPort <= 9 ? currentPort - 1 : 0;
  Option[static_cast<std::size_t>(index)]->setChecked(true);

  auto* ok = new QPushButton(QStringLiteral("ＯＫ"), this);
  ok->setObjectName(QStringLiteral("ComSel"));
  ok->setGeometry(200, 186, 88, 28);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName(QStringLiteral("Command2"));
  cancel->setGeometry(296, 186, 88, 28);
  for (QPushButton* b : {ok, cancel}) b->setAccessibleName(b->text());
  connect(ok, &QPushButton::clicked, this, &ComSel::OkClicked);
  connect(cancel, &QPushButton::clicked, this, &ComSel::CancelClicked);
}

void ComSel::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (centred_) return;
  centred_ = true;
  CenterOnDesktop(*this);
  raise();
  activateWindow();
}

void ComSel::OkClicked() {
  for (int i = 0; i < 9; ++i) {
    if (Option[static_cast<std::size_t>(i)]->isChecked()) {
      chosen_ = i + 1;
      break;
    }
  }
  accept();
}

void ComSel::CancelClicked() {
  chosen_ = 0;
  reject();
}

int ComSel::Choose(int currentPort, QWidget* owner) {
  ComSel dialog(currentPort, owner);
  dialog.exec();
  return dialog.ChosenPort();
}

}  // namespace k58
