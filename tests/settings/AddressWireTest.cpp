// The exact lines the speed dial and self address dialogs send, received by
// the simulated adapter over a real pseudo-terminal: typed entries, then
// "全クリア" and "登録"; each time a fresh read-out shows what was registered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/ReadSettingsImage.h"
#include "settings/MemoryControls.h"
#include "settings/SelfAddressSettings.h"
#include "settings/SpeedDialSettings.h"
#include "support/SimLine.h"

namespace k58 {
namespace {

struct Typed {
  const char* field;
  const char* text;
};

// Plain function pointers let one test body drive both dialogs. The two clear functions take
// different first arguments, so `clearAll` holds a lambda that fixes it (0 or "Command1"); such a
// lambda must capture nothing, or it would not convert to a pointer.
struct WireCase {
  const char* name;
  std::span<const ControlSpec> (*layout)();
  void (*load)(const SettingsImage&, DialogControls&);
  void (*clearAll)(DialogControls&);
  bool (*write)(const ControlReader&, SettingsImage&, CommandSender&);
  std::vector<Typed> typed;
  std::vector<std::string> typedLines;
  std::vector<std::string> clearedLines;
};

// Starts from the twenty lines of empty entries and overwrites those given by position in `set`.
// The position is (port - 1) * 10 + entry: 19 is port 2, entry 9, and replaces "AT&Z29=#".
// Positions must stay within 0 to 19, as the index is not checked.
std::vector<std::string> SpeedDialLines(const std::vector<std::pair<int, std::string>>& set) {
  std::vector<std::string> lines;
  for (int port = 1; port <= 2; ++port) {
    for (int i = 0; i < 10; ++i) lines.push_back("AT&Z" + std::to_string(port * 10 + i) + "=#");
  }
  for (const auto& [at, line] : set) lines[at] = line;
  return lines;
}

// Two fields that belong together travel as one line joined by a slash: Text1(3) and Text2(3)
// become "AT&Z13=12345678/90", while Text1(4) alone goes without one. Entries left empty are sent
// too, so each list is the whole transcript in its order.
std::vector<WireCase> Cases() {
  return {
      {"Tan_A",
       SpeedDialLayout,
       LoadSpeedDials,
       [](DialogControls& c) { ClearSpeedDials(0, c); },
       WriteSpeedDials,
       {{"Text1(3)", "12345678"},
        {"Text2(3)", "90"},
        {"Text1(4)", "12345678"},
        {"Text3(9)", "01234567890123456789012345678901"},
        {"Text4(9)", "1234567890123456789"}},
       SpeedDialLines({{3, "AT&Z13=12345678/90"},
                       {4, "AT&Z14=12345678"},
                       {19, "AT&Z29=01234567890123456789012345678901/1234567890123456789"}}),
       SpeedDialLines({})},
      {"DIAL",
       SelfAddressLayout,
       LoadSelfAddresses,
       [](DialogControls& c) { ClearSelfAddresses("Command1", c); },
       WriteSelfAddresses,
       {{"Text1", "12345678"}, {"Text2(3)", "0311112222"}, {"Text6", "90"}},
       {"AT$A20=12345678", "AT#ZA0#", "AT#ZA1#", "AT#ZA2#", "AT#ZA3=0311112222",
        "AT#ZA4#",         "AT#ZA5#", "AT#ZA6#", "AT#ZA7#", "AT#ZA#",
        "AT$B20#",         "AT#ZB0#", "AT#ZB1#", "AT#ZB2#", "AT#ZB3#",
        "AT#ZB4#",         "AT#ZB5#", "AT#ZB6#", "AT#ZB7#", "AT#ZB=90"},
       {"AT$A20#", "AT#ZA0#", "AT#ZA1#", "AT#ZA2#", "AT#ZA3#", "AT#ZA4#", "AT#ZA5#",
        "AT#ZA6#", "AT#ZA7#", "AT#ZA#",  "AT$B20#", "AT#ZB0#", "AT#ZB1#", "AT#ZB2#",
        "AT#ZB3#", "AT#ZB4#", "AT#ZB5#", "AT#ZB6#", "AT#ZB7#", "AT#ZB#"}},
  };
}

class AddressWireTest : public testing::TestWithParam<WireCase> {
 protected:
  // Registers what the controls hold and checks the lines, then reads the
  // adapter again: a new opening shows every field as it was registered.
  void Register(const MemoryControls& controls, const std::vector<std::string>& lines) {
    const WireCase& c = GetParam();
    // Leaves only the lines of this write in the transcript; the read-outs before it use the same
    // link.
    line_.server->ClearTranscript();
    SettingsImage& image = line_.session.image;
    ASSERT_TRUE(c.write(controls, image, line_.session.link));
    EXPECT_EQ(line_.server->Transcript(), lines);

    // A separate image, so that what the reopened controls show comes from the adapter and not
    // from the image just written.
    SettingsImage again;
    ASSERT_TRUE(ReadSettingsImage(line_.session.link, again));
    MemoryControls reopened(c.layout());
    c.load(again, reopened);
    for (const ControlSpec& spec : c.layout()) {
      if (spec.kind != ControlKind::TextField) continue;
      const std::string key = ControlKey(spec);
      EXPECT_EQ(reopened.Text(key), controls.Text(key)) << key;
    }
  }

  SimLine line_;
};

TEST_P(AddressWireTest, TypedEntriesThenClearAllReachTheAdapterExactly) {
  const WireCase& c = GetParam();
  ASSERT_TRUE(line_.Connect(sim::SimConfig{}));
  ASSERT_TRUE(ReadSettingsImage(line_.session.link, line_.session.image));

  MemoryControls controls(c.layout());
  c.load(line_.session.image, controls);
  for (const Typed& t : c.typed) controls.SetText(t.field, t.text);
  Register(controls, c.typedLines);

  // New controls are loaded from the session's image, the one the first write was given, so
  // clearing starts from there and not from the fresh read-out inside Register.
  MemoryControls cleared(c.layout());
  c.load(line_.session.image, cleared);
  c.clearAll(cleared);
  Register(cleared, c.clearedLines);
}

// The case name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores, as "Tan_A" does.
INSTANTIATE_TEST_SUITE_P(Dialogs, AddressWireTest, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k58
