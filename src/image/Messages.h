#pragma once

#include <string>

namespace k58 {

enum class StandardBox {
  InputError,
  DataInitError,
  AtCommandError,
  FileReadError,
  PortError,
  UpdateIncomplete,
};

enum class Buttons { YesNoCancel, OkCancel };
enum class Answer { Yes, No, Cancel, Ok };

// The program's message boxes, as the logic of every layer from start-up up
// asks for them; the shell presents them. Texts use a single CR as line break; the
// presenting side turns it into a line break. Tests script the answers.
class Messages {
 public:
  virtual ~Messages() = default;
  // One of the standard boxes: title "ｴﾗｰﾒｯｾｰｼﾞ", exclamation icon, OK.
  // portNumber is used by the port box only.
  virtual void Show(StandardBox box, int portNumber = 0) = 0;
  // A question with the exclamation icon.
  virtual Answer Ask(const std::string& title, const std::string& text, Buttons buttons) = 0;
  // A plain box with OK and no icon.
  virtual void Inform(const std::string& title, const std::string& text) = 0;
  // A box with OK and the exclamation icon. Doubles that do not tell the two
  // apart may leave it to Inform.
  virtual void Warn(const std::string& title, const std::string& text) { Inform(title, text); }
};

// The exact text of a standard box.
std::string StandardBoxText(StandardBox box, int portNumber);
inline constexpr const char* kStandardBoxTitle = "ｴﾗｰﾒｯｾｰｼﾞ";

}  // namespace k58
