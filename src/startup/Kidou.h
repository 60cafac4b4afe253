#pragma once

#include <QWidget>

namespace k58 {

// The splash window shown while start-up looks for the adapter.
class Kidou : public QWidget {
  Q_OBJECT
 public:
  explicit Kidou(QWidget* owner = nullptr);
  // Shows the window centred and in front, without blocking.
  void ShowCentred();
};

}  // namespace k58
