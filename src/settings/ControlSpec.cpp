/*
 * Works on a dialog's table of ControlSpec rows: it adds stacked option buttons, finds rows by
 * key, and derives accessible names and pointer targets from them. ControlKey builds the key that
 * FindControl matches, so `parent` and `nameFrom` must spell keys the same way. A key that names
 * no row in the layout is treated as an error in the table and throws std::logic_error.
 */
#include "settings/ControlSpec.h"

#include <stdexcept>

#include "settings/DialogControls.h"

namespace k58 {

std::string ControlKey(std::string_view name, int index) {
  std::string key(name);
  if (index >= 0) key += "(" + std::to_string(index) + ")";
  return key;
}

std::string ControlKey(const ControlSpec& spec) { return ControlKey(spec.name, spec.index); }

void StackOptions(std::vector<ControlSpec>& c, std::string_view group, std::string_view frame,
                  int left, int width, std::span<const std::pair<int, std::string_view>> options,
                  int top) {
  int row = 0;
  for (const auto& [index, caption] : options) {
    // With `top` at 14 the rows start at 14, 30 and 46, in the order given and whatever their
    // index.
    c.push_back({.kind = ControlKind::OptionButton,
                 .name = group,
                 .index = index,
                 .parent = frame,
                 .caption = caption,
                 .left = left,
                 .top = top + kOptionHeight * row++,
                 .width = width,
                 .height = kOptionHeight});
  }
}

void StackOptions(std::vector<ControlSpec>& c, std::string_view group, std::string_view frame,
                  int left, int width, std::span<const std::string_view> captions, int top) {
  std::vector<std::pair<int, std::string_view>> options;
  // The size before each insertion serves as the index, which numbers the captions from 0.
  for (std::string_view caption : captions)
    options.emplace_back(static_cast<int>(options.size()), caption);
  StackOptions(c, group, frame, left, width, options, top);
}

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
    // The first empty slot ends the list, so names must fill the array from the front.
    if (key.empty()) break;
    const ControlSpec* source = FindControl(layout, key);
    if (!source)
      throw std::logic_error("no control " + std::string(key) + " to name " + ControlKey(spec));
    if (!name.empty()) name += ' ';
    name += source->caption;
  }
  return name;
}

std::string PointerTarget(std::span<const ControlSpec> layout, const ControlReader& controls,
                          std::string key) {
  // Stops at the first enabled control, or with an empty key once the outermost container is
  // passed.
  while (!key.empty() && !controls.Enabled(key)) {
    const ControlSpec* spec = FindControl(layout, key);
    if (!spec) throw std::logic_error("no control " + key);
    key = std::string(spec->parent);
  }
  return key;
}

}  // namespace k58
