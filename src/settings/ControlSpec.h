#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace k58 {

enum class ControlKind { Line, Frame, OptionButton, CheckBox, Label, Button, TextField, ComboBox };

// Text field and visibility flags of a control.
enum ControlFlag : unsigned {
  kNoFlags = 0,
  kDigits = 1u << 0,     // a number field: DigitFilter keeps only "0" to "9"
  kReadOnly = 1u << 1,   // shows text, takes no input
  kMultiLine = 1u << 2,  // several lines, CR LF between them
  kHidden = 1u << 3,     // created hidden; the dialog shows it when needed
};

// One control of a form: its form name with its index inside a control array
// (-1 for a single control), the container that holds it ("" for the client
// area; a frame of an array is named with its index, "Frame10(1)"), its
// caption and its place relative to that container.
//
// Accessible names come from the table too. A control with a caption is
// named by it. A caption-less input lists in `nameFrom` the controls whose
// captions a sighted user reads to identify it, outermost first (row label,
// column heading, sub-heading); its name is those captions joined by single
// spaces. A drop-down list keeps the name the platform gives it (its shown
// entry): `nameFrom` then names the label it is the buddy of, and a list
// inside a frame is labelled by the frame.
struct ControlSpec {
  ControlKind kind;
  std::string_view name;
  int index = -1;
  std::string_view parent = {};
  std::string_view caption = {};
  int left = 0, top = 0, width = 0, height = 0;
  unsigned flags = kNoFlags;
  int maxLength = 0;                               // characters; 0 for no limit
  std::span<const std::string_view> entries = {};  // a drop-down list's entries, in order
  std::array<std::string_view, 3> nameFrom = {};
};

// A setting's control and the register it shows, named once per dialog for
// its layout, its Load and its writer rows, so that a misspelt name does not
// build.
struct ControlEntry {
  std::string_view control;
  std::string_view reg;
};

// A command button of the right-hand column that every settings dialog has
// ("登録", "ｷｬﾝｾﾙ", the clear buttons): same left edge, same size.
constexpr ControlSpec SideButton(std::string_view name, std::string_view caption, int top,
                                 int index = -1) {
  return {.kind = ControlKind::Button,
          .name = name,
          .index = index,
          .caption = caption,
          .left = 496,
          .top = top,
          .width = 57,
          .height = 25};
}

// An option group's buttons stacked down a frame, one 16-pixel row each from
// `top`, each `width` wide: (index, caption) in the order shown, or captions
// alone for indexes 0, 1, 2... in order.
inline constexpr int kOptionTop = 14;
inline constexpr int kOptionHeight = 16;
void StackOptions(std::vector<ControlSpec>& c, std::string_view group, std::string_view frame,
                  int left, int width, std::span<const std::pair<int, std::string_view>> options,
                  int top = kOptionTop);
void StackOptions(std::vector<ControlSpec>& c, std::string_view group, std::string_view frame,
                  int left, int width, std::span<const std::string_view> captions,
                  int top = kOptionTop);

// "Check3(1)" for index 1 of the array Check3; the bare name for a single
// control. Option buttons are keyed the same way; their group is the bare
// name.
std::string ControlKey(std::string_view name, int index);
std::string ControlKey(const ControlSpec& spec);

// The row of a control in a layout by its key, or nullptr.
const ControlSpec* FindControl(std::span<const ControlSpec> layout, std::string_view key);

// The name a screen reader says for a control, by the rule above. Empty for a
// drop-down list and for lines.
std::string AccessibleNameOf(const ControlSpec& spec, std::span<const ControlSpec> layout);

class ControlReader;

// Where pointer movement over a control ends up: a disabled control passes
// it on to its container, and so on outwards. Empty for the client area.
std::string PointerTarget(std::span<const ControlSpec> layout, const ControlReader& controls,
                          std::string key);

}  // namespace k58
