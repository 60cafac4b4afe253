#pragma once

#include <span>
#include <string_view>

namespace k58 {

enum class ControlKind { Line, Frame, OptionButton, Label, Button };

// One control of a form: its form name (with the index inside a control
// array, -1 for a single control), the frame that holds it (empty: the
// client area), its caption and its place relative to that container.
struct ControlSpec {
  ControlKind kind;
  std::string_view name;
  int index;
  std::string_view parent;
  std::string_view caption;
  int left, top, width, height;
};

// The controls of the TEL port dialog, containers before their contents.
std::span<const ControlSpec> TelPortLayout();

// Large enough for the lowest note and the rightmost frames to show whole.
inline constexpr int kTelPortClientWidth = 563;
inline constexpr int kTelPortClientHeight = 364;

}  // namespace k58
