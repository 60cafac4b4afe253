/*
 * Finds out what each writer row does by running it, then describes the image's entries from the
 * result. EntryPlaces triggers BuildPlaces once; that hands each row to TakeRow, where Explore
 * runs the row over the states of the controls it asks about and compares the image with marker
 * values. The label functions turn the controls asked about into a name. ValueWords works the
 * other way: it loads a real image into in-memory controls and reads the words off them. Places
 * keep pointers to groups and rows, so SettingsGroups() and each rows() must return the same
 * lasting objects on every call.
 */
#include "settings/SettingsCatalog.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>

#include "settings/ControlValues.h"
#include "settings/MemoryControls.h"

namespace k58 {
namespace {

using Ask = ControlAsk::Kind;

// More states than this in the controls of one row are not tried one by one.
constexpr long kMostStates = 4096;
// Stands for "not stored" in the image a row is tried on.
constexpr std::int16_t kUntouched = INT16_MIN;
// An empty text differs from this too, so a row that stores one still counts as having stored
// something.
const std::string kUntouchedText = "\x01";

// Passes every question on and notes which control it was about.
class NotingReader final : public ControlReader {
 public:
  // Keeps a reference only, so the inner reader must outlive this one.
  explicit NotingReader(const ControlReader& inner) : inner_(inner) {}

  std::optional<int> Selected(std::string_view group) const override {
    Note(Ask::Option, group);
    return inner_.Selected(group);
  }
  bool Checked(std::string_view box) const override {
    Note(Ask::Check, box);
    return inner_.Checked(box);
  }
  std::string Text(std::string_view control) const override {
    Note(Ask::Text, control);
    return inner_.Text(control);
  }
  std::optional<int> SelectedEntry(std::string_view list) const override {
    Note(Ask::List, list);
    return inner_.SelectedEntry(list);
  }
  // Noted as the same question as SelectedEntry, so a list read both ways counts once when the
  // states are multiplied.
  std::string EntryText(std::string_view list, int position) const override {
    Note(Ask::List, list);
    return inner_.EntryText(list, position);
  }
  bool Enabled(std::string_view control) const override {
    Note(Ask::Enabled, control);
    return inner_.Enabled(control);
  }

  // Mutable because the reader's questions are const. Holds each question once, in the order first
  // asked.
  mutable std::vector<ControlAsk> asked;

 private:
  void Note(Ask kind, std::string_view key) const {
    ControlAsk ask{kind, std::string(key)};
    if (std::find(asked.begin(), asked.end(), ask) == asked.end()) asked.push_back(ask);
  }
  const ControlReader& inner_;
};

// The indexes come in layout order, which need not be numeric. StatesOf and PutInState both rely
// on this order: state s of a group means the button at position s - 1.
std::vector<int> ButtonsOf(std::span<const ControlSpec> layout, std::string_view group) {
  std::vector<int> indexes;
  for (const ControlSpec& spec : layout) {
    if (spec.kind == ControlKind::OptionButton && spec.name == group) indexes.push_back(spec.index);
  }
  return indexes;
}

// The reference points into the layout and lives as long as it does. Explore calls this outside
// its try block as well, so a wrong key there ends the build instead of passing for an impossible
// state.
const ControlSpec& SpecOf(std::span<const ControlSpec> layout, std::string_view key) {
  const ControlSpec* spec = FindControl(layout, key);
  if (!spec) throw std::logic_error("no control " + std::string(key));
  return *spec;
}

// How many states a question's control can be in, and putting it in one.
long StatesOf(std::span<const ControlSpec> layout, const ControlAsk& ask) {
  switch (ask.kind) {
    case Ask::Option:
      // One state more than there are buttons, for the group with nothing selected: three buttons
      // give four states.
      return static_cast<long>(ButtonsOf(layout, ask.key).size()) + 1;
    case Ask::List:
      return static_cast<long>(SpecOf(layout, ask.key).entries.size()) + 1;
    case Ask::Check:
    case Ask::Enabled:
      return 2;
    // Texts are not varied. The row is tried with whatever the field holds, which is enough to see
    // which entry it stores.
    case Ask::Text:
      return 1;
  }
  return 1;
}

void PutInState(std::span<const ControlSpec> layout, const ControlAsk& ask, long state,
                MemoryControls& controls) {
  // State 0 of a group or list selects nothing.
  const auto position = [&](int chosen) {
    return state == 0 ? std::nullopt : std::optional(chosen);
  };
  switch (ask.kind) {
    case Ask::Option:
      // The argument is worked out before position() can discard it, so state 0 needs its own test
      // here to avoid reading the element before the first.
      controls.Select(ask.key, position(state == 0 ? 0 : ButtonsOf(layout, ask.key)[state - 1]));
      return;
    case Ask::List:
      controls.SelectEntry(ask.key, position(static_cast<int>(state - 1)));
      return;
    case Ask::Check:
      controls.SetChecked(ask.key, state == 1);
      return;
    case Ask::Enabled:
      // The other way round from a check box: state 0 is enabled, so a control found during a pass
      // counts as enabled until the next pass varies it.
      controls.SetEnabled(ask.key, state == 0);
      return;
    case Ask::Text:
      return;
  }
}

// Every entry gets a marker by its kind, and both parts of an address do, so a change to either
// part shows.
SettingsImage UntouchedImage() {
  SettingsImage image;
  for (const EntryDefinition& entry : SettingsImage::Entries()) {
    switch (entry.kind) {
      case EntryKind::Text:
        image.Text(entry.reg) = kUntouchedText;
        break;
      case EntryKind::Address:
        image.Address(entry.reg) = {kUntouchedText, kUntouchedText};
        break;
      default:
        image.Int(entry.reg) = kUntouched;
    }
  }
  return image;
}

// What one writer row stores, over every state of the controls it reads.
struct RowEffect {
  std::vector<ControlAsk> asked;
  std::map<std::string, std::set<int>, std::less<>> ints;  // entry → values stored
  std::set<std::string, std::less<>> texts;                // text and address entries stored
  bool tooManyStates = false;
};

// The first pass knows no questions and so makes one run with the controls as built. Each further
// pass happens only because a new question turned up, and the results of all passes add up in the
// same sets.
RowEffect Explore(const WriterRow& row, std::span<const ControlSpec> layout) {
  RowEffect effect;
  MemoryControls controls(layout);
  const SettingsImage untouched = UntouchedImage();
  // A row may read some controls only in some states of others; try again
  // with every control found until no new one turns up.
  for (bool grew = true; grew;) {
    grew = false;
    long combinations = 1;
    for (const ControlAsk& ask : effect.asked) {
      // The limit is tested after each factor, so the product cannot grow far beyond it. On giving
      // up, the effect keeps what earlier passes found, which may be only part of the row's
      // values.
      combinations *= StatesOf(layout, ask);
      if (combinations > kMostStates) {
        effect.tooManyStates = true;
        return effect;
      }
    }
    for (long combination = 0; combination < combinations; ++combination) {
      // The combination number is read as digits, one per question, each with that question's
      // number of states as its base. With a group of 4 states and a check box, combination 6
      // gives 6 % 4 = 2, the second button, and then 6 / 4 = 1, checked. A question added during
      // this pass finds rest at 0 and so gets state 0.
      long rest = combination;
      for (const ControlAsk& ask : effect.asked) {
        const long states = StatesOf(layout, ask);
        PutInState(layout, ask, rest % states, controls);
        rest /= states;
      }
      NotingReader reader(controls);
      // A fresh copy for each run, or a store made in an earlier state would be counted again in
      // this one.
      SettingsImage image = untouched;
      try {
        StoreRow(row, reader, image);
      } catch (const std::logic_error&) {
        continue;  // a state the row has no value for: the dialog never shows it
      }
      // Looks at all entries and not just row.reg, so an entry the row stores on the side is found
      // as well.
      for (const EntryDefinition& entry : SettingsImage::Entries()) {
        if (entry.kind == EntryKind::Text) {
          if (image.Text(entry.reg) != kUntouchedText) effect.texts.emplace(entry.reg);
        } else if (entry.kind == EntryKind::Address) {
          if (image.Address(entry.reg) != untouched.Address(entry.reg))
            effect.texts.emplace(entry.reg);
        } else if (image.Int(entry.reg) != kUntouched) {
          effect.ints[std::string(entry.reg)].insert(image.Int(entry.reg));
        }
      }
      for (const ControlAsk& ask : reader.asked) {
        if (std::find(effect.asked.begin(), effect.asked.end(), ask) == effect.asked.end()) {
          effect.asked.push_back(ask);
          grew = true;
        }
      }
    }
  }
  return effect;
}

// Splits at the ASCII blank only; a full-width blank stays inside its word. Runs of blanks give no
// empty words: "A  B" gives "A" and "B", and an empty text gives none.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The words all names share, in the order of the first.
std::string CommonWords(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::vector<std::string> common;
  for (const std::string& word : Words(names.front())) {
    const bool everywhere = std::all_of(names.begin() + 1, names.end(), [&](const std::string& n) {
      const std::vector<std::string> words = Words(n);
      return std::find(words.begin(), words.end(), word) != words.end();
    });
    if (everywhere) common.push_back(word);
  }
  return Joined(common);
}

// The captions of the frames around a control, outermost first.
std::string FrameCaptions(std::span<const ControlSpec> layout, std::string_view parent) {
  std::vector<std::string> captions;
  for (std::string_view key = parent; !key.empty();) {
    const ControlSpec& frame = SpecOf(layout, key);
    if (frame.kind == ControlKind::Frame && !frame.caption.empty())
      captions.insert(captions.begin(), std::string(frame.caption));
    key = frame.parent;
  }
  return Joined(captions);
}

// The first button decides for the whole group, which must have at least one button.
bool CaptionedButtons(std::span<const ControlSpec> layout, std::string_view group) {
  const ControlSpec& first = SpecOf(layout, ControlKey(group, ButtonsOf(layout, group).front()));
  return !first.caption.empty();
}

// What a sighted user reads to find a control the row asks about.
std::string NameOf(std::span<const ControlSpec> layout, const ControlAsk& ask) {
  // Captions on the buttons are the choices, not the name of the setting, so the frames around
  // them name it. Without captions, the buttons' accessible names are compared and the words they
  // share name the group.
  if (ask.kind == Ask::Option) {
    const std::vector<int> buttons = ButtonsOf(layout, ask.key);
    if (CaptionedButtons(layout, ask.key))
      return FrameCaptions(layout, SpecOf(layout, ControlKey(ask.key, buttons.front())).parent);
    std::vector<std::string> names;
    for (int index : buttons)
      names.push_back(AccessibleNameOf(SpecOf(layout, ControlKey(ask.key, index)), layout));
    return CommonWords(names);
  }
  const ControlSpec& spec = SpecOf(layout, ask.key);
  // A combo box takes the bare caption of its first naming control and falls back on the frames
  // around it.
  if (spec.kind == ControlKind::ComboBox) {
    if (!spec.nameFrom[0].empty()) return std::string(SpecOf(layout, spec.nameFrom[0]).caption);
    return FrameCaptions(layout, spec.parent);
  }
  if (!spec.nameFrom[0].empty()) return AccessibleNameOf(spec, layout);
  const std::string frames = FrameCaptions(layout, spec.parent);
  if (spec.caption.empty()) return frames;
  return frames.empty() ? std::string(spec.caption) : frames + " " + std::string(spec.caption);
}

// Whether a control is enabled can decide what a row does, but it is no value to show. Without
// these questions, a row that reads one field and its enabled state still counts as having a
// single control.
std::vector<ControlAsk> Shown(const std::vector<ControlAsk>& asked) {
  std::vector<ControlAsk> shown;
  for (const ControlAsk& ask : asked) {
    if (ask.kind != Ask::Enabled) shown.push_back(ask);
  }
  return shown;
}

// One control gives its name unchanged. Several give their shared words, so "A 1" and "A 2" become
// "A". With no controls the label is empty.
std::string LabelOf(std::span<const ControlSpec> layout, const std::vector<ControlAsk>& asked) {
  std::vector<std::string> names;
  for (const ControlAsk& ask : Shown(asked)) names.push_back(NameOf(layout, ask));
  if (names.size() == 1) return names.front();
  std::string common = CommonWords(names);
  if (!common.empty()) return common;
  // Fields that share no word (an address and its sub-address): both names.
  for (const std::string& name : names) common += (common.empty() ? "" : "／") + name;
  return common;
}

// An empty key means the row has no such field and gives the defaults: not digits only, no limit.
// The dialog's Text3, for example, gives digits only and 19.
EntryPlace::Field FieldOf(std::span<const ControlSpec> layout, std::string_view key) {
  if (key.empty()) return {};
  const ControlSpec& spec = SpecOf(layout, key);
  return {(spec.flags & kDigits) != 0, spec.maxLength};
}

// Works on a list that earlier rows have already added to. The first row to store an entry fixes
// its group, row, questions and label; later rows only widen the set of integer values.
void TakeRow(const SettingsGroup& group, const WriterRow& row, std::vector<EntryPlace>& places) {
  const std::span<const ControlSpec> layout = group.form.layout();
  const RowEffect effect = Explore(row, layout);
  // The returned reference holds only until the next call, as adding a place can move the vector.
  // The register must be one of the image's entries, since the definition found is used without a
  // test.
  auto place = [&](std::string_view reg) -> EntryPlace& {
    auto it = std::find_if(places.begin(), places.end(),
                           [&](const EntryPlace& p) { return p.reg == reg; });
    if (it != places.end()) return *it;
    const auto& entries = SettingsImage::Entries();
    const auto def = std::find_if(entries.begin(), entries.end(),
                                  [&](const EntryDefinition& d) { return d.reg == reg; });
    EntryPlace& added = places.emplace_back();
    // Taken from the definition because the caller's view may point into effect, which ends with
    // this call.
    added.reg = def->reg;
    added.kind = def->kind;
    added.group = &group;
    added.row = &row;
    added.asked = effect.asked;
    added.label = LabelOf(layout, effect.asked);
    return added;
  };
  for (const auto& [reg, values] : effect.ints) {
    EntryPlace& p = place(reg);
    p.values.insert(values.begin(), values.end());
    p.anyValue = p.anyValue || effect.tooManyStates;
  }
  // The runs made before giving up may not have stored the row's own register, so it gets its
  // place and mark here. Text and address entries are left out because anyValue speaks of
  // integers.
  if (effect.tooManyStates && SettingsImage().KindOf(row.reg) != EntryKind::Text &&
      SettingsImage().KindOf(row.reg) != EntryKind::Address)
    place(row.reg).anyValue = true;
  for (const std::string& reg : effect.texts) {
    EntryPlace& p = place(reg);
    // An entry first stored by another row keeps the field that row gave it.
    if (p.row != &row) continue;
    // These sources name their controls in the row itself. For other rows a field is given only if
    // the sole control shown is a text field; otherwise it is unclear which one takes the text.
    if (row.source == RowSource::Text || row.source == RowSource::Address) {
      p.field = FieldOf(layout, row.control);
      p.subField = FieldOf(layout, row.subControl);
    } else if (const std::vector<ControlAsk> shown = Shown(effect.asked);
               shown.size() == 1 && shown.front().kind == Ask::Text) {
      p.field = FieldOf(layout, shown.front().key);
    }
  }
}

std::vector<EntryPlace> BuildPlaces() {
  std::vector<EntryPlace> places;
  for (const SettingsGroup& group : SettingsGroups()) {
    for (const WriterRow& row : group.rows()) TakeRow(group, row, places);
  }
  // Runs after all rows, so what is added here is what no row was seen to store. Such a place has
  // no group, row or label, and ValueWords and FullLabel depend on the null group to tell it
  // apart.
  for (const EntryDefinition& def : SettingsImage::Entries()) {
    const bool known = std::any_of(places.begin(), places.end(),
                                   [&](const EntryPlace& p) { return p.reg == def.reg; });
    if (known) continue;
    EntryPlace& unwritten = places.emplace_back();
    unwritten.reg = def.reg;
    unwritten.kind = def.kind;
  }
  return places;
}

// The place must have a group, and the controls must be built from that group's layout and already
// loaded. A value that depends on several shown controls gets no words, as no single control
// stands for it.
std::string WordsOf(const EntryPlace& place, const MemoryControls& controls) {
  const std::span<const ControlSpec> layout = place.group->form.layout();
  const std::vector<ControlAsk> shown = Shown(place.asked);
  if (shown.size() != 1) return {};
  const ControlAsk& ask = shown.front();
  switch (ask.kind) {
    case Ask::Option: {
      const std::optional<int> selected = controls.Selected(ask.key);
      if (!selected) return {};
      const ControlSpec& button = SpecOf(layout, ControlKey(ask.key, *selected));
      if (!button.caption.empty()) return std::string(button.caption);
      // A button of a grid: its row, the words the group's label lacks.
      std::vector<std::string> own;
      const std::vector<std::string> label = Words(place.label);
      // With the label "A" and a button named "A 3", what remains is "3".
      for (const std::string& word : Words(AccessibleNameOf(button, layout))) {
        if (std::find(label.begin(), label.end(), word) == label.end()) own.push_back(word);
      }
      return Joined(own);
    }
    case Ask::Check:
      return controls.Checked(ask.key) ? "オン" : "オフ";
    case Ask::List: {
      const std::optional<int> entry = controls.SelectedEntry(ask.key);
      return entry ? controls.EntryText(ask.key, *entry) : std::string();
    }
    case Ask::Text:
    case Ask::Enabled:
      return {};
  }
  return {};
}

}  // namespace

const std::vector<EntryPlace>& EntryPlaces() {
  // Lasts for the rest of the program, so pointers to places may be kept. Nothing that BuildPlaces
  // calls may ask for EntryPlaces() itself, since the static is still being initialised then.
  static const std::vector<EntryPlace> places = BuildPlaces();
  return places;
}

const EntryPlace& PlaceOf(std::string_view reg) {
  for (const EntryPlace& place : EntryPlaces()) {
    if (place.reg == reg) return place;
  }
  throw std::logic_error("no entry " + std::string(reg));
}

std::string DialogCaption(const SettingsGroup& group) { return Trimmed(group.form.caption); }

std::string FullLabel(const EntryPlace& place) {
  if (!place.group) return {};
  const std::string caption = DialogCaption(*place.group);
  return place.label.empty() ? caption : caption + " " + place.label;
}

// Each group gets controls of its own, because dialogs reuse names such as Command1 and their
// layouts must not mix. The load has to come before the words are read.
std::map<std::string, std::string, std::less<>> ValueWords(const SettingsImage& image) {
  std::map<std::string, std::string, std::less<>> words;
  for (const SettingsGroup& group : SettingsGroups()) {
    MemoryControls controls(group.form.layout());
    group.load(image, controls);
    for (const EntryPlace& place : EntryPlaces()) {
      // Compares addresses, not contents. It also passes over the entries no dialog writes, whose
      // group is null.
      if (place.group != &group) continue;
      std::string text = WordsOf(place, controls);
      if (!text.empty()) words.emplace(place.reg, std::move(text));
    }
  }
  return words;
}

}  // namespace k58
