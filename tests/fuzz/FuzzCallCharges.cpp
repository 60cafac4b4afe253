// The call charge answers as Kakin loads them: six queries over the link,
// each answer taken apart, decoded from Shift_JIS and added up.
//
// Input: what the adapter sends after its echo for AT\Y0, AT\Y1, AT\Y2,
// AT\C00, AT\C10 and AT\C20, separated by "\n--\n"; missing ones are silence.

#include <charconv>
#include <cmath>
#include <map>

#include "FuzzLine.h"
#include "FuzzSupport.h"
#include "calls/CallCharges.h"
#include "support/RecordingMessages.h"

using namespace k58;
using fuzz::Require;

namespace {

class ShownCharges final : public ChargeDisplay {
 public:
  void ShowText(int textBox, const std::string& text) override {
    Require(textBox >= 1 && textBox <= 7, "only Text1 to Text7 are filled");
    Require(fuzz::IsUtf8(text), "a shown charge is well-formed UTF-8", text);
    boxes[textBox] = text;
  }
  void SetControlsEnabled(bool) override {}
  std::map<int, std::string> boxes;
};

// The total as Text7 shows it: a plain decimal number that reads back as the
// sum, or what the C library calls a sum beyond any number.
void CheckTotal(const std::string& shown, double total) {
  if (!std::isfinite(total)) return;
  Require(!shown.empty() && shown.front() != ' ' && shown.front() != '+',
          "the total has no blank or sign in front", shown);
  Require(shown.find_first_not_of("-0123456789.") == std::string::npos, "the total is plain digits",
          shown);
  Require(shown != "-0" && !shown.ends_with(".0"),
          "the total has no negative zero and no empty fraction", shown);
  double back = 0;
  const auto [end, ec] = std::from_chars(shown.data(), shown.data() + shown.size(), back);
  Require(ec == std::errc() && end == shown.data() + shown.size() && back == total,
          "the total reads back as the sum", shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto answers = fuzz::Split(fuzz::Bytes(data, size), "\n--\n", 6);
  fuzz::FuzzLine line;
  std::size_t asked = 0;
  line.device.responder = [&](const std::string& command) {
    const std::size_t index = asked++;
    return index < answers.size() ? command + "\r" + std::string(answers[index]) : std::string();
  };
  RecordingMessages messages;
  ChargeTexts texts;
  ShownCharges shown;
  LoadCharges(line.session, messages, texts, shown);
  Require(!line.session.AdapterBusy, "the dialog is idle again");

  const bool failed = !messages.Standard().empty();
  Require(messages.shown.size() <= 1, "at most one box is shown");
  Require(failed || shown.boxes.size() == 7, "a load without a box fills all seven boxes");
  // Every value shown comes out of the answer it was asked for.
  const auto fromAnswer = [&](int box, std::size_t answer, const std::string& value) {
    if (!shown.boxes.contains(box)) return;
    Require(answer < answers.size() && answers[answer].find(value) != std::string_view::npos,
            "a charge is part of its own answer", value);
  };
  for (int port = 0; port < 3; ++port) {
    fromAnswer(LastCallBox(port), port, texts.lastCall[port]);
    fromAnswer(AccumulatedBox(port), 3 + port, texts.accumulated[port]);
  }
  if (shown.boxes.contains(kTotalBox))
    CheckTotal(shown.boxes[kTotalBox], ChargeTotal(texts.accumulated));
  return 0;
}
