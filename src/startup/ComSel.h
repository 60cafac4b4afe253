#pragma once

#include <QDialog>
#include <array>

#include "platform/OpenFailure.h"
#include "startup/PortOverview.h"

class QFileSystemWatcher;
class QLabel;
class QRadioButton;
class QTimer;

namespace k58 {

// "通信ﾎﾟｰﾄ選択": lets the user pick another port or end the program. Below
// the ports it shows which device each COM number is and why the port just
// searched failed, and follows cables as they are plugged in and out.
class ComSel : public QDialog {
  Q_OBJECT
 public:
  // failure: why currentPort just failed (problem None: nothing failed).
  ComSel(int currentPort, const PortFailure& failure, PortOverview overview,
         QWidget* owner = nullptr);
  // The running system's devices, nothing failed.
  explicit ComSel(int currentPort, QWidget* owner = nullptr);

  // The chosen port after exec(): 1 to 9, 0 for "ｷｬﾝｾﾙ", or the port it was
  // opened with when closed by its close box.
  int ChosenPort() const { return chosen_; }
  // Shows the dialog modally and returns ChosenPort().
  static int Choose(int currentPort, const PortFailure& failure, PortOverview overview,
                    QWidget* owner = nullptr);

  std::array<QRadioButton*, 9> Option{};
  // The devices: "COM1", what it is, its name.
  std::array<QLabel*, 9> Label4{};
  std::array<QLabel*, 9> Label5{};
  std::array<QLabel*, 9> Label6{};

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void OkClicked();
  void CancelClicked();
  // Reads the devices again and shows them.
  void Refresh();
  // Watches those of the folders that exist now; one appears with the first
  // cable.
  void Watch();

  int chosen_;
  PortFailure failure_;
  QLabel* reason_ = nullptr;  // why the port failed, as the list now tells it
  bool centred_ = false;
  PortOverview overview_;
  QFileSystemWatcher* watcher_ = nullptr;
  QWidget* client_ = nullptr;
  std::vector<std::string> named_;  // folders of the paths named for COM numbers
  QTimer* settle_ = nullptr;
};

}  // namespace k58
