#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "image/SettingsImage.h"
#include "settings/SettingsGroups.h"

// What every entry of the settings image is in the dialogs' own terms: which
// dialog writes it, the words of the controls that show it, and the values
// those controls can give. All of it is read off the dialogs' layouts and
// writer rows (by running each row against in-memory controls in every state
// they can take), so a dialog added to SettingsGroups() is known here with
// no table of its own.
namespace k58 {

// One question a writer row asked its controls.
struct ControlAsk {
  enum class Kind { Option, Check, Text, List, Enabled } kind;
  std::string key;
  bool operator==(const ControlAsk&) const = default;
};

struct EntryPlace {
  std::string_view reg;
  EntryKind kind = EntryKind::Number;
  const SettingsGroup* group = nullptr;  // none: no dialog writes the entry
  const WriterRow* row = nullptr;        // the first row that stores it from controls
  std::vector<ControlAsk> asked;         // what that row reads
  std::string label;  // "ﾅﾝﾊﾞｰ･ﾃﾞｨｽﾌﾟﾚｲ 発信者番号通知"
  // Integer entries: every value a dialog can write. When a row's controls
  // have too many states to try, `anyValue` is set instead.
  std::set<int> values;
  bool anyValue = false;
  // Text and address entries: the field that takes the text (the address
  // part for an address) and the one that takes the sub-address.
  struct Field {
    bool digitsOnly = false;
    int maxLength = 0;  // characters; 0 for no limit
  } field, subField;
};

// Every entry of the image: first those the dialogs write, in the main
// window's order of the dialogs and each dialog's order of writing, then the
// rest by name.
const std::vector<EntryPlace>& EntryPlaces();
// The place of a register the image has; throws std::logic_error otherwise.
const EntryPlace& PlaceOf(std::string_view reg);

// The caption of a dialog without the blanks some have around it.
std::string DialogCaption(const SettingsGroup& group);

// The dialog's caption and the label: "ＴＥＬ１ポート設定 呼出信号設定".
// Empty for an entry no dialog writes.
std::string FullLabel(const EntryPlace& place);

// Each entry's value in the dialogs' words for an image, as its dialog shows
// it when it opens: an option's caption, a list's entry, a check box as
// "オン" or "オフ". Entries without words (texts, numbers no control can
// show, values made of several controls) are left out.
std::map<std::string, std::string, std::less<>> ValueWords(const SettingsImage& image);

}  // namespace k58
