#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/Messages.h"
#include "shell/HelpViewer.h"

namespace k58 {

// Records every box the code shows and answers questions from a script. A
// question nobody scripted an answer for is a test failure (it throws).
class RecordingMessages : public Messages {
 public:
  struct Box {
    enum class Kind { Standard, Question, Information, Warning } kind;
    StandardBox standard = StandardBox::InputError;
    int portNumber = 0;
    std::string title;
    std::string text;
    Buttons buttons = Buttons::OkCancel;
  };

  std::deque<Answer> answers;
  std::vector<Box> shown;

  void Show(StandardBox box, int portNumber = 0) override {
    shown.push_back({Box::Kind::Standard, box, portNumber, kStandardBoxTitle,
                     StandardBoxText(box, portNumber), Buttons::OkCancel});
  }
  Answer Ask(const std::string& title, const std::string& text, Buttons buttons) override {
    shown.push_back({Box::Kind::Question, StandardBox::InputError, 0, title, text, buttons});
    if (answers.empty()) throw std::logic_error("unscripted question: " + title);
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Inform(const std::string& title, const std::string& text) override {
    shown.push_back(
        {Box::Kind::Information, StandardBox::InputError, 0, title, text, Buttons::OkCancel});
  }
  void Warn(const std::string& title, const std::string& text) override {
    shown.push_back(
        {Box::Kind::Warning, StandardBox::InputError, 0, title, text, Buttons::OkCancel});
  }

  // The standard boxes shown, in order (questions and other boxes left out).
  std::vector<StandardBox> Standard() const {
    std::vector<StandardBox> result;
    for (const Box& b : shown)
      if (b.kind == Box::Kind::Standard) result.push_back(b.standard);
    return result;
  }
};

// Records the help calls.
class RecordingHelp : public HelpViewer {
 public:
  std::vector<int> contexts;
  int quits = 0;
  void ShowContext(int contextNumber) override { contexts.push_back(contextNumber); }
  void Quit() override { ++quits; }
};

}  // namespace k58

using k58::RecordingHelp;
using k58::RecordingMessages;
