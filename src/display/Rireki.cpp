/*
 * Shows the kept history of charges and call records in two dialogs and saves it as CSV. Each
 * dialog reads the history once, in its constructor, through Read. KakinRireki turns the charge
 * readings into months, which feed the MonthBars chart, the table and the file; KousinRireki keeps
 * the records in table row order, which its filter and its file both depend on. AddHistoryMenu
 * gives a window the menu item that runs the opening function passed to it.
 */
#include "display/Rireki.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "history/HistoryCsv.h"
#include "shell/FileDialog.h"
#include "shell/Fonts.h"
#include "shell/SettingsFiles.h"

namespace k58 {
namespace {

// TEL1, TEL2, data port: the order of 通信料金's rows.
constexpr int kPorts[] = {1, 2, 0};
// Runs parallel to kPorts: caption i belongs to the amount at yen[kPorts[i]], so "データ" is shown
// last although its amount is at index 0.
constexpr const char* kPortCaptions[] = {"ＴＥＬ１", "ＴＥＬ２", "データ"};

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// Three hues a third of the circle apart, at the lightness of the palette's
// highlight: as readable on a dark base as on a light one.
QColor PortColour(const QPalette& palette, int index) {
  const QColor highlight = palette.color(QPalette::Highlight);
  // hslHue() is -1 for a grey highlight, which counts as 0 here. A highlight hue of 210 gives 210,
  // 330 and, after wrapping at 360, 90.
  const int hue = (std::max(highlight.hslHue(), 0) + 120 * index) % 360;
  // The lower bound on saturation keeps the three colours distinct even when the highlight is
  // grey.
  return QColor::fromHsl(hue, std::max(highlight.hslSaturation(), 140),
                         std::clamp(highlight.lightness(), 90, 170));
}

QPushButton* AddButton(QBoxLayout* row, QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QLatin1String(name));
  // The shortcut mark and the dots are dropped from the spoken name: "CSVで保存(&S)..." becomes
  // "CSVで保存(S)".
  button->setAccessibleName(button->text().remove(QLatin1Char('&')).remove(QStringLiteral("...")));
  row->addWidget(button);
  return button;
}

QTableWidget* AddTable(QWidget* parent, const char* name, const char* accessible,
                       const QStringList& headings) {
  auto* table = new QTableWidget(0, static_cast<int>(headings.size()), parent);
  table->setObjectName(QLatin1String(name));
  table->setAccessibleName(QString::fromUtf8(accessible));
  table->setHorizontalHeaderLabels(headings);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->verticalHeader()->setVisible(false);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

// The row must already exist, so callers set the row count first; the table takes ownership of the
// item.
void SetCell(QTableWidget* table, int row, int column, const QString& text, bool number) {
  auto* item = new QTableWidgetItem(text);
  if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  table->setItem(row, column, item);
}

// Reads what the history holds; what was moved aside or cannot be read is
// said in a box.
void Read(const WindowHistory& history, Messages& messages,
          std::vector<history::ChargeReading>& charges, std::vector<history::LogRecord>& records) {
  const std::string key = AdapterKey(history.adapter);
  // Without a key or a folder there is no path to read: both lists stay as they were passed in,
  // and no box is shown.
  if (key.empty() || history.keeper.Folder().empty()) return;
  std::vector<std::string> notes;
  std::string error;
  // A failed read adds its error after the notes already collected, so that everything goes to
  // WarnHistoryNotes in one call.
  if (!history::ReadHistory(history::HistoryPath(history.keeper.Folder(), key), Language::Japanese,
                            charges, records, notes, error))
    notes.push_back("履歴を読めません: " + error);
  WarnHistoryNotes(messages, notes);
}

void Save(QWidget* parent, Messages& messages, const char* caption, const QString& name,
          const std::string& text) {
  FileDialog::Request request;
  request.caption = QString::fromUtf8(caption);
  request.folder = QDir::homePath();
  request.name = name;
  const QString path = FileDialog::Instance().SaveFileName(parent, request);
  // An empty path means the user cancelled; nothing is written.
  if (path.isEmpty()) return;
  WriteFileOrWarn(QFile::encodeName(path).toStdString(), text, messages);
}

QLabel* AdapterLabel(const WindowHistory& history, QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("ＴＡ: ") + Utf8(AdapterText(history.adapter)), parent);
  label->setObjectName(QStringLiteral("Adapter"));
  label->setAccessibleName(label->text());
  return label;
}

}  // namespace

MonthBars::MonthBars(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Bars"));
  setAccessibleName(QStringLiteral("月ごとの料金のグラフ"));
  setMinimumHeight(180);
  // Qt fills the widget with the Base colour before paintEvent, which draws its text in the
  // matching Text colour and never clears the area itself.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

void MonthBars::SetMonths(std::vector<history::MonthCharges> months) {
  months_ = std::move(months);
  QString summary;
  for (const history::MonthCharges& month : months_)
    summary += Utf8(month.month) + QStringLiteral(" 合計 %1 円。").arg(month.total);
  // The bars are only painted, so this description is what carries the monthly totals to a screen
  // reader.
  setAccessibleDescription(summary);
  update();
}

// Works everything out anew from months_, the size, the font and the palette, so a resize or a
// theme change needs no stored layout to be updated.
void MonthBars::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  painter.setPen(colours.color(QPalette::Text));
  const QFontMetrics metrics(font());
  const int line = metrics.height();
  // The legend on top, the months' names below, the bars between.
  int x = 8;
  for (int i = 0; i < 3; ++i) {
    painter.fillRect(x, 6, line - 4, line - 4, PortColour(colours, i));
    painter.drawText(x + line, 4 + metrics.ascent(), QString::fromUtf8(kPortCaptions[i]));
    x += line + metrics.horizontalAdvance(QString::fromUtf8(kPortCaptions[i])) + 16;
  }
  // Leaves one text line above for the legend and one below for the names. With a line of 16 and a
  // height of 180, the area starts at y 28, is 128 high and ends at 155; the names start at 159.
  const QRect area(8, line + 12, width() - 16, height() - 2 * line - 20);
  if (months_.empty()) {
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("記録はまだありません"));
    return;
  }
  // Starting at 1 avoids a division by zero when every amount is 0.
  std::int64_t highest = 1;
  for (const history::MonthCharges& month : months_)
    for (std::int64_t yen : month.yen) highest = std::max(highest, yen);
  const double slot = static_cast<double>(area.width()) / static_cast<double>(months_.size());
  // A quarter of the slot for each of three bars leaves the last quarter as a gap. An area 600
  // wide with 12 months gives slots of 50 and bars of 12; the remaining 14 pixels are split 7 to
  // each side. Many months still get bars one pixel wide.
  const int bar = std::max(1, static_cast<int>(slot / 4));
  // As many months' names as fit side by side.
  const int nameWidth = metrics.horizontalAdvance(QStringLiteral("0000-00")) + 8;
  // Names 60 wide on slots of 50 give 1 + 1 = 2, so every second month is named; on slots of 100
  // the result is 0 + 1, so each month is.
  const int every = std::max(1, static_cast<int>(nameWidth / std::max(slot, 1.0)) + 1);
  painter.drawLine(area.bottomLeft(), area.bottomRight());
  for (std::size_t m = 0; m < months_.size(); ++m) {
    // The offset is multiplied out from the fractional slot each time, so rounding does not add up
    // from month to month.
    const int left = area.left() + static_cast<int>(slot * static_cast<double>(m)) +
                     static_cast<int>(slot - 3 * bar) / 2;
    for (int i = 0; i < 3; ++i) {
      const auto yen = months_[m].yen[static_cast<std::size_t>(kPorts[i])];
      // Scaled to the largest single port amount, not to a month's total: 300 yen with a highest
      // of 600 fills half of the area's height.
      const int tall = static_cast<int>(static_cast<double>(area.height()) *
                                        static_cast<double>(yen) / static_cast<double>(highest));
      painter.fillRect(left + i * bar, area.bottom() - tall, bar, tall, PortColour(colours, i));
    }
    if (m % static_cast<std::size_t>(every) == 0) {
      // The box for the name is centred on the middle of the three bars, at left + 3 * bar / 2.
      painter.drawText(QRect(left - nameWidth / 2 + 3 * bar / 2, area.bottom() + 4, nameWidth, line),
                       Qt::AlignHCenter, Utf8(months_[m].month));
    }
  }
}

KakinRireki::KakinRireki(const WindowHistory& history, Messages& messages, QWidget* parent)
    : QDialog(parent), history_(history), messages_(messages) {
  setObjectName(QStringLiteral("KakinRireki"));
  setWindowTitle(QStringLiteral("料金の履歴"));
  setAccessibleName(windowTitle());
  resize(640, 520);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AdapterLabel(history, this));
  bars_ = new MonthBars(this);
  layout->addWidget(bars_, 3);
  table_ = AddTable(this, "Months", "月ごとの料金",
                    {QStringLiteral("月"), QStringLiteral("ＴＥＬ１（円）"),
                     QStringLiteral("ＴＥＬ２（円）"), QStringLiteral("データ（円）"),
                     QStringLiteral("合計（円）"), QStringLiteral("読み取り")});
  layout->addWidget(table_, 2);
  auto* row = new QHBoxLayout;
  row->addStretch();
  QPushButton* csv = AddButton(row, this, "SaveCsv", "CSVで保存(&S)...");
  QPushButton* close = AddButton(row, this, "Close", "閉じる");
  close->setDefault(true);
  layout->addLayout(row);
  connect(csv, &QPushButton::clicked, this, &KakinRireki::SaveCsv);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  std::vector<history::ChargeReading> charges;
  std::vector<history::LogRecord> records;
  // Read fills both lists; this dialog uses only the charges.
  Read(history, messages, charges, records);
  months_ = history::Months(charges);
  bars_->SetMonths(months_);
  // One row more than there are months, for the total; an empty history still shows that row, with
  // zeros.
  table_->setRowCount(static_cast<int>(months_.size()) + 1);
  history::MonthCharges all{"合計", {}, 0, 0};
  for (std::size_t m = 0; m <= months_.size(); ++m) {
    // The extra last pass picks the running sum, complete by then: months of 100 and 250 yen give
    // a last row of 350.
    const history::MonthCharges& month = m < months_.size() ? months_[m] : all;
    const int r = static_cast<int>(m);
    SetCell(table_, r, 0, Utf8(month.month), false);
    for (int i = 0; i < 3; ++i)
      SetCell(table_, r, 1 + i, QString::number(month.yen[static_cast<std::size_t>(kPorts[i])]), true);
    SetCell(table_, r, 4, QString::number(month.total), true);
    SetCell(table_, r, 5, QString::number(month.readings), true);
    // In the last pass month refers to all itself, so adding again would double the sums.
    if (m < months_.size()) {
      for (std::size_t p = 0; p < 3; ++p) all.yen[p] += month.yen[p];
      all.total += month.total;
      all.readings += month.readings;
    }
  }
}

// Saves from months_, not from the table, so the added "合計" row is not among the data handed to
// MonthsCsv.
void KakinRireki::SaveCsv() {
  Save(this, messages_, "料金の履歴をCSVで保存",
       QStringLiteral("k58ta-charges-%1.csv").arg(Utf8(AdapterKey(history_.adapter))),
       history::kMonthsCsvHeader + history::MonthsCsv(AdapterKey(history_.adapter), months_));
}

KousinRireki::KousinRireki(const WindowHistory& history, Messages& messages, QWidget* parent)
    : QDialog(parent), history_(history), messages_(messages) {
  setObjectName(QStringLiteral("KousinRireki"));
  setWindowTitle(QStringLiteral("通信記録の履歴"));
  setAccessibleName(windowTitle());
  resize(720, 480);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AdapterLabel(history, this));
  auto* filterRow = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("絞り込み(&F):"), this);
  filter_ = new QLineEdit(this);
  filter_->setObjectName(QStringLiteral("Filter"));
  filter_->setAccessibleName(QStringLiteral("絞り込み"));
  label->setBuddy(filter_);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("Count"));
  filterRow->addWidget(label);
  filterRow->addWidget(filter_, 1);
  filterRow->addWidget(count_);
  layout->addLayout(filterRow);
  table_ = AddTable(this, "Records", "記録した通信記録",
                    {QStringLiteral("最初に読んだ日時"), QStringLiteral("最後に読んだ日時"),
                     QStringLiteral("通信記録")});
  layout->addWidget(table_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  QPushButton* csv = AddButton(row, this, "SaveCsv", "CSVで保存(&S)...");
  QPushButton* close = AddButton(row, this, "Close", "閉じる");
  layout->addLayout(row);
  connect(filter_, &QLineEdit::textChanged, this, &KousinRireki::ApplyFilter);
  connect(csv, &QPushButton::clicked, this, &KousinRireki::SaveCsv);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  std::vector<history::ChargeReading> charges;
  Read(history, messages, charges, records_);
  // Row r always stands for records_[r]. SaveCsv picks records by row number, so sorting the table
  // would make it save the wrong ones.
  table_->setRowCount(static_cast<int>(records_.size()));
  const QFont fixed = UiFont(kGothic, 9);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const int r = static_cast<int>(i);
    SetCell(table_, r, 0, Utf8(OffsetDate(records_[i].firstSeen)), false);
    SetCell(table_, r, 1, Utf8(OffsetDate(records_[i].lastSeen)), false);
    SetCell(table_, r, 2, Utf8(records_[i].text), false);
    // A fixed-pitch font lines up the columns inside the record text.
    table_->item(r, 2)->setFont(fixed);
  }
  table_->resizeColumnsToContents();
  // textChanged has not fired yet, so this first call is what fills in the count.
  ApplyFilter();
}

// Hides rows instead of removing them, so row numbers keep matching records_. Only the record text
// is searched, not the two dates; a filter of nothing but spaces shows everything. Case is
// ignored, but full-width and half-width letters remain different.
void KousinRireki::ApplyFilter() {
  const QString wanted = filter_->text().trimmed();
  int shown = 0;
  for (int r = 0; r < table_->rowCount(); ++r) {
    const bool match = wanted.isEmpty() || table_->item(r, 2)->text().contains(wanted, Qt::CaseInsensitive);
    table_->setRowHidden(r, !match);
    shown += match ? 1 : 0;
  }
  count_->setText(QStringLiteral("%1 件").arg(shown));
  count_->setAccessibleName(count_->text());
}

void KousinRireki::SaveCsv() {
  // What is shown: the filter applies to the file too.
  std::vector<history::LogRecord> shown;
  // The hidden flag set by ApplyFilter decides, and the order is kept. With no match the list is
  // empty, and the save dialog still opens.
  for (int r = 0; r < table_->rowCount(); ++r)
    if (!table_->isRowHidden(r)) shown.push_back(records_[static_cast<std::size_t>(r)]);
  Save(this, messages_, "通信記録の履歴をCSVで保存",
       QStringLiteral("k58ta-log-%1.csv").arg(Utf8(AdapterKey(history_.adapter))),
       history::kRecordsCsvHeader + history::RecordsCsv(AdapterKey(history_.adapter), shown));
}

void AddHistoryMenu(QMenuBar* bar, const char* item, QWidget* window,
                    const std::function<void()>& open) {
  auto* menu = new QMenu(QStringLiteral("履歴(&R)"), window);
  menu->setObjectName(QStringLiteral("HISTORY"));
  QAction* action = menu->addAction(QString::fromUtf8(item));
  action->setObjectName(QStringLiteral("HISTORY_OPEN"));
  // With window as the context object, the connection ends when the window is destroyed, so open
  // is not called after that.
  QObject::connect(action, &QAction::triggered, window, open);
  // Before help, in the menu bar the window already has: its height, and
  // so every control's place, stays as it was.
  const QList<QAction*> items = bar->actions();
  // Inserting before a null action appends, which covers a menu bar that is still empty.
  bar->insertMenu(items.isEmpty() ? nullptr : items.front(), menu);
}

}  // namespace k58
