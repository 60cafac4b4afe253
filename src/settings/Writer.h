#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "image/SettingsImage.h"
#include "link/CommandSender.h"
#include "settings/ControlSpec.h"
#include "settings/DialogControls.h"

namespace k58 {

// Where a writer row takes its entry's new value from.
enum class RowSource {
  Stored,      // nothing: the command carries the entry as it stands
  Option,      // the selected option, through `values` when given
  Check,       // 1 when checked, 0 when not (the other way with `inverted`)
  ListNumber,  // the selected entry's text read as a number
  ListCode,    // the selected entry's position, through `values` when given
  Text,        // the field's text, trimmed of blanks with `trim`
  Address,     // address from `control`, sub-address from `subControl`
  Custom,      // `store` does it
};

// How the command spells the value.
enum class CommandForm {
  Equals,  // "AT$N9=5"
  Direct,  // "AT&D2", "ATC12": the value follows the register
  None,    // the row only stores
};

// How an empty number or address is cleared.
enum class EmptyForm {
  EqualsHash,  // "AT$E2=#"
  Hash,        // "AT$N20#"
};

// One step of a dialog's register button: the entry it stores and the
// command it sends. A group or list with nothing selected leaves its entry as
// it was, so a value the dialog cannot show is sent back unchanged.
struct WriterRow {
  std::string_view reg = {};
  RowSource source = RowSource::Stored;
  std::string_view control = {};
  CommandForm form = CommandForm::Equals;
  float gate = 0.0f;                 // lowest firmware that has it; 0 for all
  std::span<const int> values = {};  // option or entry position → value
  bool inverted = false;
  bool trim = false;
  std::string_view subControl = {};
  EmptyForm empty = EmptyForm::EqualsHash;
  // The write ends, successfully, at this row when its control is disabled.
  bool endWhenDisabled = false;
  void (*store)(const ControlReader&, SettingsImage&) = nullptr;
};

// The row of a setting named once: its register and control from entry,
// the rest from row.
constexpr WriterRow RowFor(ControlEntry entry, WriterRow row) {
  row.reg = entry.reg;
  row.control = entry.control;
  return row;
}

// The command a row sends for the entry as the image holds it.
std::string RowCommand(const WriterRow& row, const SettingsImage& image);

// Stores the row's entry from the controls.
void StoreRow(const WriterRow& row, const ControlReader& controls, SettingsImage& image);

// What the writer loop does at a row: writes it, skips it because the
// firmware lacks it, or ends there (a greyed control of a row that ends the
// write when disabled).
enum class RowFate { Write, Skip, End };
RowFate FateOf(const WriterRow& row, const ControlReader& controls, float romVersion);

// The one loop of every writer: for each row the firmware has, in order,
// reads its control, stores the entry and sends the command. Stops at the
// first command that fails and returns false; the failed row's entry then
// already holds its new value, later entries keep theirs. `accepted` hears of
// every row whose command the adapter took.
using AcceptedRow = std::function<void(const WriterRow& row)>;
bool WriteRows(std::span<const WriterRow> rows, const ControlReader& controls, SettingsImage& image,
               CommandSender& sender, const AcceptedRow& accepted = {});

}  // namespace k58
