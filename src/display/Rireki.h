#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "calls/WindowHistory.h"
#include "history/Months.h"

class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTableWidget;

// The history kept on this machine, as pictures and tables: "料金の履歴"
// (the months as bars per port, their figures and totals, a CSV export)
// from 通信料金, and "通信記録の履歴" (the kept records, a filter by text, a
// CSV export) from 通信記録, each through the menu "履歴(&R)" that both
// windows put before "ヘルプ(&H)" in the menu bar they already have.
namespace k58 {

// The months as bars, three per month (TEL1, TEL2, data port), painted in
// the palette's colours so that light and dark themes both read.
class MonthBars : public QWidget {
  Q_OBJECT
 public:
  explicit MonthBars(QWidget* parent);
  void SetMonths(std::vector<history::MonthCharges> months);
  QSize sizeHint() const override { return {600, 220}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<history::MonthCharges> months_;
};

class KakinRireki : public QDialog {
  Q_OBJECT
 public:
  KakinRireki(const WindowHistory& history, Messages& messages, QWidget* parent);

  QTableWidget* Table() const { return table_; }
  MonthBars* Bars() const { return bars_; }

 private:
  void SaveCsv();

  const WindowHistory& history_;
  Messages& messages_;
  std::vector<history::MonthCharges> months_;
  MonthBars* bars_ = nullptr;
  QTableWidget* table_ = nullptr;
};

class KousinRireki : public QDialog {
  Q_OBJECT
 public:
  KousinRireki(const WindowHistory& history, Messages& messages, QWidget* parent);

  QTableWidget* Table() const { return table_; }
  QLineEdit* Filter() const { return filter_; }

 private:
  void ApplyFilter();
  void SaveCsv();

  const WindowHistory& history_;
  Messages& messages_;
  std::vector<history::LogRecord> records_;
  QLineEdit* filter_ = nullptr;
  QLabel* count_ = nullptr;
  QTableWidget* table_ = nullptr;
};

// Puts "履歴(&R)" with one item before the menu bar's help; `open` runs on
// its click.
void AddHistoryMenu(QMenuBar* bar, const char* item, QWidget* window,
                    const std::function<void()>& open);

// The same, its item opening HistoryWindow (KakinRireki, KousinRireki) over
// history, modal over window.
template <class HistoryWindow>
void AddHistoryMenu(QMenuBar* bar, const char* item, QWidget* window, const WindowHistory& history,
                    Messages& messages) {
  AddHistoryMenu(bar, item, window, [window, &history, &messages] {
    HistoryWindow shown(history, messages, window);
    shown.exec();
  });
}

}  // namespace k58
