/*
 * Keeps a dialog's state in two maps, one of controls by key and one of option groups by bare
 * name, and answers the dialog logic from them. The constructor fills both from the layout; an
 * option button has its own enabled flag, but the selection is held once for its group. Unknown
 * keys, wrong kinds and positions out of range throw std::logic_error, so a misspelt name shows at
 * once. Text for a field goes through Type, which applies the length limit and the digit filter.
 */
#include "settings/MemoryControls.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "settings/DigitFilter.h"

namespace k58 {
namespace {

// The first `max` characters of a UTF-8 text, as a length-limited field
// keeps them.
std::string Limited(const std::string& text, int max) {
  if (max <= 0) return text;
  int chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes have the top bits 10 and are not counted, so the cut falls before a
    // whole character. With max 1, a three-byte character followed by b is cut at byte 3.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == max)
      return text.substr(0, i);
  }
  return text;
}

}  // namespace

MemoryControls::MemoryControls(std::span<const ControlSpec> layout) {
  for (const ControlSpec& spec : layout) {
    Control& control = controls_[ControlKey(spec)];
    // Points into the caller's table, which must therefore outlive this object.
    control.spec = &spec;
    control.parent = spec.parent;
    control.visible = !(spec.flags & kHidden);
    if (spec.kind == ControlKind::OptionButton)
      groups_[std::string(spec.name)].indexes.push_back(spec.index);
  }
}

const MemoryControls::Control& MemoryControls::Find(std::string_view key) const {
  if (auto it = controls_.find(key); it != controls_.end()) return it->second;
  throw std::logic_error("no control " + std::string(key));
}

MemoryControls::Control& MemoryControls::Find(std::string_view key) {
  // Reuses the const lookup; the cast is allowed because this object is not const here.
  return const_cast<Control&>(std::as_const(*this).Find(key));
}

const MemoryControls::Control& MemoryControls::FindKind(std::string_view key,
                                                        ControlKind kind) const {
  const Control& control = Find(key);
  if (control.spec->kind != kind) throw std::logic_error(std::string(key) + " is of another kind");
  return control;
}

MemoryControls::Control& MemoryControls::FindKind(std::string_view key, ControlKind kind) {
  return const_cast<Control&>(std::as_const(*this).FindKind(key, kind));
}

const MemoryControls::Group& MemoryControls::FindGroup(std::string_view group) const {
  if (auto it = groups_.find(group); it != groups_.end()) return it->second;
  throw std::logic_error("no option group " + std::string(group));
}

std::optional<int> MemoryControls::Selected(std::string_view group) const {
  return FindGroup(group).selected;
}

bool MemoryControls::Checked(std::string_view checkBox) const {
  return FindKind(checkBox, ControlKind::CheckBox).checked;
}

std::string MemoryControls::Text(std::string_view control) const { return Find(control).text; }

std::optional<int> MemoryControls::SelectedEntry(std::string_view list) const {
  return FindKind(list, ControlKind::ComboBox).entry;
}

std::string MemoryControls::EntryText(std::string_view list, int position) const {
  const auto& entries = FindKind(list, ControlKind::ComboBox).spec->entries;
  if (position < 0 || position >= static_cast<int>(entries.size()))
    throw std::logic_error("no entry " + std::to_string(position) + " in " + std::string(list));
  return std::string(entries[position]);
}

// A group counts as enabled when at least one of its buttons is usable. For a single control the
// walk goes up through the parents until one is disabled or has no parent, so a button in a
// disabled frame gives false though its own flag is still true.
bool MemoryControls::Enabled(std::string_view key) const {
  if (auto group = groups_.find(key); group != groups_.end()) {
    return std::any_of(group->second.indexes.begin(), group->second.indexes.end(),
                       [&](int i) { return Enabled(ControlKey(key, i)); });
  }
  for (const Control* c = &Find(key);; c = &Find(c->parent)) {
    if (!c->enabled) return false;
    if (c->parent.empty()) return true;
  }
}

void MemoryControls::Select(std::string_view group, std::optional<int> index) {
  const Group& g = FindGroup(group);
  // Checked before anything is stored, so a bad index leaves the old selection in place.
  if (index && std::find(g.indexes.begin(), g.indexes.end(), *index) == g.indexes.end())
    throw std::logic_error("no option " + std::to_string(*index) + " in " + std::string(group));
  groups_.find(group)->second.selected = index;
}

void MemoryControls::SetChecked(std::string_view checkBox, bool checked) {
  FindKind(checkBox, ControlKind::CheckBox).checked = checked;
}

void MemoryControls::SetText(std::string_view key, const std::string& text) {
  Control& control = Find(key);
  if (control.spec->kind != ControlKind::TextField) {
    control.text = text;
    return;
  }
  // Programmatic filling leaves the caret at the start.
  Type(key, text, 0);
}

int MemoryControls::Type(std::string_view field, const std::string& text, int caret) {
  Control& control = FindKind(field, ControlKind::TextField);
  // The limit comes before the filter, so characters that are about to go still use up room: with
  // a limit of 3, 1-234 becomes 1-2 and then 12.
  control.text = Limited(text, control.spec->maxLength);
  if (!(control.spec->flags & kDigits)) return caret;
  DigitFiltered filtered = DigitFilter(control.text, caret);
  control.text = std::move(filtered.text);
  return filtered.caret;
}

void MemoryControls::SelectEntry(std::string_view list, std::optional<int> position) {
  Control& control = FindKind(list, ControlKind::ComboBox);
  if (position && (*position < 0 || *position >= static_cast<int>(control.spec->entries.size())))
    throw std::logic_error("no entry " + std::to_string(*position) + " in " + std::string(list));
  control.entry = position;
}

std::optional<int> MemoryControls::FindEntry(std::string_view list, std::string_view text) const {
  const auto& entries = FindKind(list, ControlKind::ComboBox).spec->entries;
  // With duplicate texts the first position is returned.
  const auto it = std::find(entries.begin(), entries.end(), text);
  if (it == entries.end()) return std::nullopt;
  return static_cast<int>(it - entries.begin());
}

void MemoryControls::SetEnabled(std::string_view key, bool enabled) {
  // A group name changes the flags of its buttons and not that of the frame around them, so
  // enabling a group inside a disabled frame leaves it greyed.
  if (auto group = groups_.find(key); group != groups_.end()) {
    for (int i : group->second.indexes) Find(ControlKey(key, i)).enabled = enabled;
    return;
  }
  Find(key).enabled = enabled;
}

void MemoryControls::SetVisible(std::string_view key, bool visible) { Find(key).visible = visible; }

// Looks at the control's own flag; unlike Enabled, it does not consider the containers.
bool MemoryControls::Visible(std::string_view key) const { return Find(key).visible; }

void MemoryControls::SetFocus(std::string_view key) {
  // Called for its exception: an unknown key throws before the focus changes.
  Find(key);
  focus_ = std::string(key);
}

}  // namespace k58
