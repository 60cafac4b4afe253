#pragma once

namespace k58 {

// Shows a topic of the help file by its context number.
class HelpViewer {
 public:
  virtual ~HelpViewer() = default;
  virtual void ShowContext(int contextNumber) = 0;
  // The program no longer needs help; closes the viewer.
  virtual void Quit() = 0;
};

}  // namespace k58
