#pragma once

#include <QString>
#include <memory>

#include "image/Messages.h"

class QMessageBox;
class QWidget;

namespace k58 {

// The message boxes as modal Qt boxes, with Japanese button captions whatever
// the system's language.
class QtMessages final : public Messages {
 public:
  QtMessages();
  ~QtMessages() override;
  QtMessages(const QtMessages&) = delete;
  QtMessages& operator=(const QtMessages&) = delete;

  void Show(StandardBox box, int portNumber = 0) override;
  Answer Ask(const std::string& title, const std::string& text, Buttons buttons) override;
  void Inform(const std::string& title, const std::string& text) override;
  void Warn(const std::string& title, const std::string& text) override;

  // The boxes themselves, built but not shown (for rendering and tests).
  static std::unique_ptr<QMessageBox> MakeStandardBox(StandardBox box, int portNumber,
                                                      QWidget* parent = nullptr);
  static std::unique_ptr<QMessageBox> MakeQuestion(const std::string& title,
                                                   const std::string& text, Buttons buttons,
                                                   QWidget* parent = nullptr);
  static std::unique_ptr<QMessageBox> MakeInformation(const std::string& title,
                                                      const std::string& text,
                                                      QWidget* parent = nullptr);
  static std::unique_ptr<QMessageBox> MakeWarning(const std::string& title, const std::string& text,
                                                  QWidget* parent = nullptr);
  // The answer a pressed button of a question box stands for.
  static Answer AnswerOf(const QMessageBox& box);
  // A single CR (the texts' line break) becomes a line break for display.
  static QString DisplayText(const std::string& text);

 private:
  class WindowTracker;
  // The window the person last worked in: the box belongs to it.
  QWidget* Owner() const;

  std::unique_ptr<WindowTracker> tracker_;
};

}  // namespace k58
