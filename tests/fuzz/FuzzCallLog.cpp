// The call log answer as Kousin shows it: taken out of the answer to AT\H0,
// wrapped at 70 columns without splitting a double-byte character, decoded
// from Shift_JIS; and once more without the wrap after clearing.
//
// Input: what the adapter sends after its echo of AT\H0.

#include <algorithm>
#include <vector>

#include "FuzzLine.h"
#include "FuzzSupport.h"
#include "calls/CallLog.h"
#include "calls/ShiftJis.h"
#include "image/AnswerValues.h"
#include "support/RecordingMessages.h"

using namespace k58;
using fuzz::Require;

namespace {

class ShownLog final : public LogDisplay {
 public:
  void ShowLog(const std::string& text) override {
    Require(fuzz::IsUtf8(text), "the log shown is well-formed UTF-8", text);
    Require(text.find('\0') == std::string::npos, "the log shown has no NUL", text);
    shown.push_back(text);
  }
  void SetControlsEnabled(bool) override {}
  bool Closed() const override { return false; }
  std::vector<std::string> shown;
};

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The characters of a text as the wrap counts them, line ends left out.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = IsLineEnd(text[at]) ? 1 : sjis::CharLength(text, at);
    if (!IsLineEnd(text[at])) characters.push_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

void CheckWrap(std::string_view raw) {
  const std::string wrapped = WrapLog(raw);
  std::size_t column = 0;
  for (char c : wrapped) {
    column = IsLineEnd(c) ? 0 : column + 1;
    Require(column <= kLogColumns, "no shown line is longer than 70 columns", wrapped);
  }
  Require(Characters(wrapped) == Characters(BlankNuls(raw)),
          "the wrap only adds line ends and never splits a character", raw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answer(fuzz::Bytes(data, size));
  fuzz::FuzzLine line;
  line.device.responder = [&](const std::string& command) {
    return command + "\r" + (command == "AT\\H0" ? answer : std::string("\r\nOK\r\n"));
  };

  // The raw log is the end of the query's text, whatever that holds.
  std::string text;
  if (line.session.link.QueryCommand("AT\\H0", text)) {
    const std::string raw = RawLog(text);
    Require(text.ends_with(raw), "the raw log is the end of the answer", text);
    const std::size_t key = answer::FindKey(text, "AT\\H0 =");
    if (key > 0 && key + 8 <= text.size()) {
      Require(raw == text.substr(key + 8), "the raw log starts after the key and its line end",
              text);
    }
    CheckWrap(raw);
    CheckWrap(text);
  }

  RecordingMessages messages;
  messages.answers = {Answer::Ok};
  ShownLog shown;
  LoadLog(line.session, messages, shown);
  ClearLog(line.session, messages, shown);
  Require(!line.session.AdapterBusy, "the dialog is idle again");
  return 0;
}
