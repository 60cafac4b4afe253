/*
 * Keeps a dialog's controls as records in memory, so that dialog logic can run and be inspected
 * without a window. The constructor fills both maps from the layout table, and later calls look
 * names up there. A name the table lacks throws std::logic_error, so a misspelt control fails the
 * test instead of passing unnoticed.
 */
#include "FakeDialogControls.h"

#include <stdexcept>
#include <utility>

namespace k58 {

FakeDialogControls::FakeDialogControls(std::span<const ControlSpec> layout) {
  for (const ControlSpec& spec : layout) {
    // Rows with the same name share one record. Two OptionButton rows named alike leave options at
    // 2, so indexes 0 and 1 are valid.
    Control& control = controls_[std::string(spec.name)];
    control.parent = spec.parent;
    if (spec.kind == ControlKind::OptionButton) {
      ++control.options;
      selected_[std::string(spec.name)] = std::nullopt;
    }
  }
}

const FakeDialogControls::Control& FakeDialogControls::Find(std::string_view name) const {
  auto it = controls_.find(name);
  if (it == controls_.end()) throw std::logic_error("no control " + std::string(name));
  return it->second;
}

FakeDialogControls::Control& FakeDialogControls::Find(std::string_view name) {
  // The cast takes back just the const that as_const added; this overload runs on a non-const
  // object.
  return const_cast<Control&>(std::as_const(*this).Find(name));
}

std::optional<int> FakeDialogControls::Selected(std::string_view group) const {
  auto it = selected_.find(group);
  if (it == selected_.end()) throw std::logic_error("no option group " + std::string(group));
  return it->second;
}

void FakeDialogControls::Select(std::string_view group, std::optional<int> index) {
  const Control& control = Find(group);
  if (control.options == 0) throw std::logic_error(std::string(group) + " is no option group");
  if (index && (*index < 0 || *index >= control.options))
    throw std::logic_error("no option " + std::to_string(*index) + " in " + std::string(group));
  // A nonzero option count means the constructor also made the selected_ entry, so find cannot
  // return end() here.
  selected_.find(group)->second = index;
}

void FakeDialogControls::SetEnabled(std::string_view control, bool enabled) {
  Find(control).enabled = enabled;
}

void FakeDialogControls::SetText(std::string_view label, const std::string& text) {
  Find(label).text = text;
}

bool FakeDialogControls::Greyed(std::string_view name) const {
  // Climbs from the control through its parents. A disabled one ends the walk with true, a control
  // without a parent with false.
  for (const Control* c = &Find(name);; c = &Find(c->parent)) {
    if (!c->enabled) return true;
    if (c->parent.empty()) return false;
  }
}

const std::string& FakeDialogControls::Text(std::string_view label) const {
  return Find(label).text;
}

}  // namespace k58
