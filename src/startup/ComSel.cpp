#include "startup/ComSel.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "startup/CenterOnDesktopQt.h"
#include "startup/Keyboard.h"
#include "startup/ScreenFit.h"

namespace k58 {

namespace {

// udev adds a cable's stable name a moment after its device node; one look
// after the changes settle sees both.
constexpr int kSettleMs = 300;

constexpr int kWidth = 640;
// Two lines a number: what the device is, and its name.
constexpr int kLineHeight = 15;
constexpr int kRowHeight = 2 * kLineHeight + 2;

QLabel* PlainLabel(QWidget* parent, const QString& name, const QRect& place) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  // Device strings come from the device: never rich text.
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(place);
  return label;
}

// Sets a label's text, shortened in the middle when it does not fit; the
// accessible name keeps it whole.
void SetText(QLabel* label, const QString& text, const QString& tip = QString()) {
  const QFontMetrics metrics(label->font());
  label->setText(metrics.elidedText(text, Qt::ElideMiddle, label->width()));
  label->setAccessibleName(text);
  label->setToolTip(tip.isEmpty() && label->text() != text ? text : tip);
}

}  // namespace

ComSel::ComSel(int currentPort, QWidget* owner)
    : ComSel(currentPort, PortFailure{}, OverviewOf(SystemSerialDevices()), owner) {}

ComSel::ComSel(int currentPort, const PortFailure& failure, PortOverview overview, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      chosen_(currentPort),
      overview_(std::move(overview)) {
  setObjectName(QStringLiteral("ComSel"));
  setWindowTitle(QStringLiteral("通信ﾎﾟｰﾄ選択"));
  setAccessibleName(windowTitle());
  setModal(true);
  // Only closing the main window ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  const int frame2Top = 228;
  const int frame2Height = 26 + 9 * kRowHeight;
  const int buttonTop = frame2Top + frame2Height + 12;
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ComSel_client"));
  client->setFixedSize(kWidth, buttonTop + 44);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(client);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  client_ = client;

  auto* label1 =
      new QLabel(QStringLiteral("通信ﾎﾟｰﾄを変更し、「ＯＫ」を選択してください。"), client);
  label1->setObjectName(QStringLiteral("Label1"));
  label1->setGeometry(16, 12, kWidth - 32, 20);
  auto* label2 =
      new QLabel(QStringLiteral("プログラムを終了する場合は「ｷｬﾝｾﾙ」を選択してください。"), client);
  label2->setObjectName(QStringLiteral("Label2"));
  label2->setGeometry(16, 34, kWidth - 32, 20);
  for (QLabel* l : {label1, label2}) l->setAccessibleName(l->text());

  auto* frame = new QGroupBox(QStringLiteral("通信ﾎﾟｰﾄ"), client);
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setAccessibleName(frame->title());
  frame->setGeometry(16, 62, kWidth - 32, 110);
  auto* group = new QButtonGroup(this);
  for (int i = 0; i < 9; ++i) {
    auto* option = new QRadioButton(QStringLiteral("COM%1").arg(i + 1), frame);
    option->setObjectName(QStringLiteral("Option(%1)").arg(i));
    option->setAccessibleName(option->text());
    option->setGeometry(24 + (i / 3) * 200, 24 + (i % 3) * 26, 90, 22);
    group->addButton(option, i);
    Option[static_cast<std::size_t>(i)] = option;
  }
  // No option stands for a port outside 1 to 9; COM1 is then offered.
  const int index = currentPort >= 1 && currentPort <= 9 ? currentPort - 1 : 0;
  Option[static_cast<std::size_t>(index)]->setChecked(true);
  TabToSelectedOption(group);

  // Why the port just searched failed, in the labels' own font.
  if (const std::string why = FailureText(failure); !why.empty()) {
    QLabel* reason = PlainLabel(client, QStringLiteral("Label3"), QRect(16, 178, kWidth - 32, 44));
    reason->setWordWrap(true);
    reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    reason->setText(QString::fromStdString(why));
    reason->setAccessibleName(reason->text());
  }

  auto* devices = new QGroupBox(QStringLiteral("接続されている機器"), client);
  devices->setObjectName(QStringLiteral("Frame2"));
  devices->setAccessibleName(devices->title());
  devices->setGeometry(16, frame2Top, kWidth - 32, frame2Height);
  const int textWidth = devices->width() - 72;
  for (std::size_t i = 0; i < 9; ++i) {
    const int y = 20 + static_cast<int>(i) * kRowHeight;
    Label4[i] =
        PlainLabel(devices, QStringLiteral("Label4(%1)").arg(i), QRect(12, y, 44, kLineHeight));
    Label5[i] = PlainLabel(devices, QStringLiteral("Label5(%1)").arg(i),
                           QRect(60, y, textWidth, kLineHeight));
    Label6[i] = PlainLabel(devices, QStringLiteral("Label6(%1)").arg(i),
                           QRect(60, y + kLineHeight, textWidth, kLineHeight));
  }

  auto* ok = new QPushButton(QStringLiteral("ＯＫ"), client);
  ok->setObjectName(QStringLiteral("ComSel"));
  ok->setGeometry(kWidth - 200, buttonTop, 88, 28);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), client);
  cancel->setObjectName(QStringLiteral("Command2"));
  cancel->setGeometry(kWidth - 104, buttonTop, 88, 28);
  for (QPushButton* b : {ok, cancel}) b->setAccessibleName(b->text());
  connect(ok, &QPushButton::clicked, this, &ComSel::OkClicked);
  connect(cancel, &QPushButton::clicked, this, &ComSel::CancelClicked);

  watcher_ = new QFileSystemWatcher(this);
  settle_ = new QTimer(this);
  settle_->setSingleShot(true);
  settle_->setInterval(kSettleMs);
  connect(settle_, &QTimer::timeout, this, &ComSel::Refresh);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    Watch();
    settle_->start();
  });
  Watch();
  Refresh();
}

void ComSel::Watch() {
  QStringList missing;
  const QStringList watched = watcher_->directories();
  for (const std::vector<std::string>* dirs : {&overview_.watched, &named_}) {
    for (const std::string& dir : *dirs) {
      const QString path = QString::fromStdString(dir);
      if (!watched.contains(path) && !missing.contains(path) && QFileInfo(path).isDir())
        missing << path;
    }
  }
  if (!missing.isEmpty()) watcher_->addPaths(missing);
}

void ComSel::Refresh() {
  if (!overview_.read) return;
  const PortTable table = overview_.read();
  // A path named outside the watched folders is followed where it appears.
  named_ = NamedPathFolders(table);
  Watch();
  for (std::size_t i = 0; i < 9; ++i) {
    const PortRow row = DescribePort(table[i + 1]);
    const QString detail = QString::fromStdString(row.detail);
    SetText(Label4[i], QString::fromStdString(row.name));
    SetText(Label5[i], QString::fromStdString(row.description));
    SetText(Label6[i], QString::fromStdString(row.device), detail);
    // A number without a device takes one line; screen readers skip the other.
    Label6[i]->setVisible(!row.device.empty());
    if (row.device.empty()) Label6[i]->setAccessibleName(QStringLiteral("—"));
    // A screen reader hears the device with the option.
    Option[i]->setAccessibleDescription(
        QString::fromStdString(row.description + (row.device.empty() ? "" : " " + row.device)));
    Option[i]->setToolTip(detail);
  }
}

void ComSel::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (centred_) return;
  centred_ = true;
  CenterOnDesktop(*this);
  FitOnScreen(*this, *client_);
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

int ComSel::Choose(int currentPort, const PortFailure& failure, PortOverview overview,
                   QWidget* owner) {
  ComSel dialog(currentPort, failure, std::move(overview), owner);
  dialog.exec();
  return dialog.ChosenPort();
}

}  // namespace k58
