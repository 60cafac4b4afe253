#pragma once

#include <QDialog>
#include <array>

class QRadioButton;
class QPushButton;

namespace k58 {

// "通信ﾎﾟｰﾄ選択": lets the user pick another port or end the program.
class ComSel : public QDialog {
  Q_OBJECT
 public:
  ComSel(int currentPort, QWidget* owner = nullptr);

  // The chosen port after exec(): 1 to 9, 0 for "ｷｬﾝｾﾙ", or the port it was
  // opened with when closed by its close box.
  int ChosenPort() const { return chosen_; }
  // Shows the dialog modally and returns ChosenPort().
  static int Choose(int currentPort, QWidget* owner = nullptr);

  std::array<QRadioButton*, 9> Option{};

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void OkClicked();
  void CancelClicked();

  int chosen_;
  bool centred_ = false;
};

}  // namespace k58
