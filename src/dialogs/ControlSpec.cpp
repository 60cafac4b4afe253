/*
 * Turns rows of a form's layout table into keys, accessible names and the control that counts as
 * being under the pointer.
 */
#include "dialogs/ControlSpec.h"

#include <stdexcept>

#include "dialogs/DialogControls.h"

namespace k58 {

// A negative index means a control that stands alone: "Command1" with -1 stays "Command1",
// "Check3" with 1 becomes "Check3(1)".
std::string ControlKey(std::string_view name, int index) {
  std::string key(name);
  if (index >= 0) key += "(" + std::to_string(index) + ")";
  return key;
}

std::string ControlKey(const ControlSpec& spec) { return ControlKey(spec.name, spec.index); }

const ControlSpec* FindControl(std::span<const ControlSpec> layout, std::string_view key) {
  for (const ControlSpec& spec : layout) {
    if (ControlKey(spec) == key) return &spec;
  }
  return nullptr;
}

std::string AccessibleNameOf(const ControlSpec& spec, std::span<const ControlSpec> layout) {
  if (spec.kind == ControlKind::Line || spec.kind == ControlKind::ComboBox) return {};
  if (spec.nameFrom[0].empty()) return std::string(spec.caption);
  std::string name;
  for (std::string_view key : spec.nameFrom) {
    if (key.empty()) break;
    const ControlSpec* source = FindControl(layout, key);
    // A key missing from the table is a mistake in the layout, so it throws instead of giving a
    // partial name.
    if (!source)
      throw std::logic_error("no control " + std::string(key) + " to name " + ControlKey(spec));
    if (!name.empty()) name += ' ';
    name += source->caption;
  }
  return name;
}

// Climbs from a disabled control to its nearest enabled container; an empty result means the form
// itself.
std::string PointerTarget(std::span<const ControlSpec> layout, const ControlReader& controls,
                          std::string key) {
  while (!key.empty() && !controls.Enabled(key)) {
    const ControlSpec* spec = FindControl(layout, key);
    if (!spec) throw std::logic_error("no control " + key);
    key = std::string(spec->parent);
  }
  return key;
}

}  // namespace k58
