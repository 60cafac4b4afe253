#include "startup/ComSel.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "windows/CenterOnDesktopQt.h"
#include "windows/Keyboard.h"
#include "windows/ScreenFit.h"

namespace k58 {

namespace {

// udev adds a cable's stable name a moment after its device node; one look
// after the changes settle sees both.
constexpr int kSettleMs = 300;

constexpr int kWidth = 640;
// Two lines a number: what the device is, and its name.
constexpr int kLineHeight = 15;
constexpr int kRowHeight = 2 * kLineHeight + 2;
constexpr int kFrame2Top = 228;
constexpr int kFrame2Height = 26 + 9 * kRowHeight;
constexpr int kButtonTop = kFrame2Top + kFrame2Height + 12;
constexpr int kClientHeight = kButtonTop + 44;
// The devices' words beside the COM numbers, up to the frame's right edge.
constexpr int kDeviceTextWidth = kWidth - 32 - 72;

enum class Piece {
  Text,        // a fixed caption
  DeviceText,  // words from a device: plain text, filled by Refresh
  Reason,      // why the port failed: plain text, wrapped
  Frame,
  Option,  // a COM number's option button
  Button,
};

// One control of the window: its form name, the frame that holds it (empty
// for the client area), its caption and its place in that container.
struct Place {
  Piece piece;
  QString name;
  QString parent;
  QString caption;
  QRect rect;
};

// A COM number, then two lines: what its device is, and its name.
void AddDeviceRows(std::vector<Place>& p) {
  const QString frame = QStringLiteral("Frame2");
  for (int i = 0; i < 9; ++i) {
    const int y = 20 + i * kRowHeight;
    // clang-format off
    p.push_back({Piece::DeviceText, QStringLiteral("Label4(%1)").arg(i), frame, {}, {12, y, 44, kLineHeight}});
    p.push_back({Piece::DeviceText, QStringLiteral("Label5(%1)").arg(i), frame, {}, {60, y, kDeviceTextWidth, kLineHeight}});
    p.push_back({Piece::DeviceText, QStringLiteral("Label6(%1)").arg(i), frame, {}, {60, y + kLineHeight, kDeviceTextWidth, kLineHeight}});
    // clang-format on
  }
}

// The window's controls, containers before their contents and in tab
// order. The reason is there only when something failed.
std::vector<Place> Layout(const QString& reason) {
  // clang-format off
  std::vector<Place> p = {
      {Piece::Text, QStringLiteral("Label1"), {}, QStringLiteral("通信ﾎﾟｰﾄを変更し、「ＯＫ」を選択してください。"), {16, 12, kWidth - 32, 20}},
      {Piece::Text, QStringLiteral("Label2"), {}, QStringLiteral("プログラムを終了する場合は「ｷｬﾝｾﾙ」を選択してください。"), {16, 34, kWidth - 32, 20}},
      {Piece::Frame, QStringLiteral("Frame1"), {}, QStringLiteral("通信ﾎﾟｰﾄ"), {16, 62, kWidth - 32, 110}},
  };
  for (int i = 0; i < 9; ++i) {
    p.push_back({Piece::Option, QStringLiteral("Option(%1)").arg(i), QStringLiteral("Frame1"),
                 QStringLiteral("COM%1").arg(i + 1), {24 + (i / 3) * 200, 24 + (i % 3) * 26, 90, 22}});
  }
  if (!reason.isEmpty())
    p.push_back({Piece::Reason, QStringLiteral("Label3"), {}, reason, {16, 178, kWidth - 32, 44}});
  p.push_back({Piece::Frame, QStringLiteral("Frame2"), {}, QStringLiteral("接続されている機器"), {16, kFrame2Top, kWidth - 32, kFrame2Height}});
  AddDeviceRows(p);
  p.push_back({Piece::Button, QStringLiteral("ComSel"), {}, QStringLiteral("ＯＫ"), {kWidth - 200, kButtonTop, 88, 28}});
  p.push_back({Piece::Button, QStringLiteral("Command2"), {}, QStringLiteral("ｷｬﾝｾﾙ"), {kWidth - 104, kButtonTop, 88, 28}});
  // clang-format on
  return p;
}

QLabel* PlainLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  // Device strings come from the device: never rich text.
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A control as its row describes it, named by its caption where it has one.
QWidget* Create(const Place& place, QWidget* container) {
  QWidget* widget = nullptr;
  switch (place.piece) {
    case Piece::Text:
      widget = new QLabel(place.caption, container);
      break;
    case Piece::DeviceText:
      widget = PlainLabel(container);
      break;
    case Piece::Reason: {
      QLabel* reason = PlainLabel(container);
      reason->setWordWrap(true);
      reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      reason->setText(place.caption);
      widget = reason;
      break;
    }
    case Piece::Frame:
      widget = new QGroupBox(place.caption, container);
      break;
    case Piece::Option:
      widget = new QRadioButton(place.caption, container);
      break;
    case Piece::Button:
      widget = new QPushButton(place.caption, container);
      break;
  }
  widget->setObjectName(place.name);
  if (!place.caption.isEmpty()) widget->setAccessibleName(place.caption);
  widget->setGeometry(place.rect);
  return widget;
}

// Sets a label's text, shortened in the middle when it does not fit; the
// accessible name keeps it whole.
void SetText(QLabel* label, const QString& text, const QString& tip = QString()) {
  // The width is read from the label, so its geometry must be set before any text; PlainLabel does
  // so.
  const QFontMetrics metrics(label->font());
  label->setText(metrics.elidedText(text, Qt::ElideMiddle, label->width()));
  label->setAccessibleName(text);
  // A given tip always wins; without one, the full text becomes the tip only when it was
  // shortened.
  label->setToolTip(tip.isEmpty() && label->text() != text ? text : tip);
}

}  // namespace

// Starts without a failure to report and lists the system's own serial devices.
ComSel::ComSel(int currentPort, QWidget* owner)
    : ComSel(currentPort, PortFailure{}, OverviewOf(SystemSerialDevices()), owner) {}

ComSel::ComSel(int currentPort, const PortFailure& failure, PortOverview overview, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      chosen_(currentPort),
      failure_(failure),
      overview_(std::move(overview)) {
  setObjectName(QStringLiteral("ComSel"));
  setWindowTitle(QStringLiteral("通信ﾎﾟｰﾄ選択"));
  setAccessibleName(windowTitle());
  setModal(true);
  // Only closing the main window ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("ComSel_client"));
  client_->setFixedSize(kWidth, kClientHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(client_);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  QHash<QString, QWidget*> made;
  for (const Place& place : Layout(QString::fromStdString(FailureText(failure))))
    made.insert(place.name, Create(place, place.parent.isEmpty() ? client_ : made[place.parent]));
  // The dialog and its OK button share the form name; the button is the
  // client's.
  reason_ = qobject_cast<QLabel*>(made.value(QStringLiteral("Label3")));
  auto* ok = static_cast<QPushButton*>(made[QStringLiteral("ComSel")]);
  auto* cancel = static_cast<QPushButton*>(made[QStringLiteral("Command2")]);

  auto* group = new QButtonGroup(this);
  for (std::size_t i = 0; i < 9; ++i) {
    Option[i] = static_cast<QRadioButton*>(made[QStringLiteral("Option(%1)").arg(i)]);
    group->addButton(Option[i], static_cast<int>(i));
    Label4[i] = static_cast<QLabel*>(made[QStringLiteral("Label4(%1)").arg(i)]);
    Label5[i] = static_cast<QLabel*>(made[QStringLiteral("Label5(%1)").arg(i)]);
    Label6[i] = static_cast<QLabel*>(made[QStringLiteral("Label6(%1)").arg(i)]);
  }
  // No option stands for a port outside 1 to 9; COM1 is then offered.
  const int index = currentPort >= 1 && currentPort <= 9 ? currentPort - 1 : 0;
  Option[static_cast<std::size_t>(index)]->setChecked(true);
  TabToSelectedOption(group);

  ok->setDefault(true);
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
  if (reason_) {
    reason_->setText(QString::fromStdString(FailureTextNow(failure_, table)));
    reason_->setAccessibleName(reason_->text());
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

// Turns the checked option's index back into a port: Option[2] gives 3. chosen_ is set before
// accept() ends the modal loop.
void ComSel::OkClicked() {
  for (int i = 0; i < 9; ++i) {
    if (Option[static_cast<std::size_t>(i)]->isChecked()) {
      chosen_ = i + 1;
      break;
    }
  }
  accept();
}

// 0 is no valid port, so the caller can tell this button from a selection.
void ComSel::CancelClicked() {
  chosen_ = 0;
  reject();
}

// Blocks in its own event loop until the dialog is closed; refreshes go on meanwhile. The dialog
// lives on the stack, so the port is read before it is destroyed.
int ComSel::Choose(int currentPort, const PortFailure& failure, PortOverview overview,
                   QWidget* owner) {
  ComSel dialog(currentPort, failure, std::move(overview), owner);
  dialog.exec();
  return dialog.ChosenPort();
}

}  // namespace k58
