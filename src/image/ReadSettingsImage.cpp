/*
 * Fills a SettingsImage by walking one constant table. Each row names the command to send, the key
 * to find in the answer, the way to convert the value and the register that receives it.
 * ReadSettingsImage asks through AtLink and hands each answer to Store, and the first failure ends
 * the walk. The order of the rows matters: ATI3 comes first because it sets RomVersion, which the
 * gates of later rows are compared with. ReadOutFills and the progress total are worked out from
 * the same table, so a new row needs no change in them.
 */
#include "image/ReadSettingsImage.h"

#include <string_view>

#include "image/AnswerValues.h"
#include "image/Firmware.h"

namespace k58 {

namespace {

// How a row's value is taken from the answer and where it goes.
enum class Take { Digit, TwoDigits, Number, StrictNumber, Text, Address, Ati3, Ati4 };

// What a row does when the firmware is older than its gate.
enum class Below { Nothing, MinusOne, Skip };

// One value of the read-out. A row without a command must directly follow the row whose answer it
// shares and should have the same gate: if only the asking row were passed over, the text would
// still be an older command's answer.
struct ReadRow {
  std::string_view command;  // empty: take from the previous row's answer
  // Must match the answer's spelling up to where the value begins, because the value is taken from
  // right behind it.
  std::string_view key;
  Take take;
  std::string_view reg;  // the image entry; unused for Ati3 and Ati4
  // The lowest version for which the row is asked. With a gate of 1.1, version 1.1 is asked and
  // version 1.0 falls to the rule in below.
  float gate = 0.0f;     // 0: every firmware
  // Looked at only when the gate is not reached. MinusOne writes through Int, so it fits integer
  // entries only; on a text or address entry the image would throw std::logic_error.
  Below below = Below::Nothing;
};

using T = Take;
using B = Below;

// The read-out, in the order the adapter is asked. The keys of $A29, $B29,
// $A30 and $B30 lack the blank after "=" because their answer lines do; the
// value then starts with a blank, which the number reading skips.
constexpr ReadRow kReadOut[] = {
    {"ATI3", "ATI3 = ", T::Ati3, ""},
    {"ATI4", "ATI4 = ", T::Ati4, ""},
    {"AT$D2?", "AT$D2 = ", T::Number, "$D2"},
    {"AT$D3?", "AT$D3 = ", T::Number, "$D3"},
    {"AT$N0", "AT$N5 = ", T::Digit, "$N5"},
    {"", "AT$N6 = ", T::Digit, "$N6"},
    {"", "AT$N9 = ", T::TwoDigits, "$N9"},
    {"AT&D?", "AT&D = ", T::Number, "&D"},
    {"AT&H1?", "AT&H1 = ", T::Number, "&H1"},
    {"AT&H2?", "AT&H2 = ", T::Number, "&H2"},
    {"AT&Z10?", "AT&Z10 = ", T::Address, "&Z10"},
    {"AT&Z11?", "AT&Z11 = ", T::Address, "&Z11"},
    {"AT&Z12?", "AT&Z12 = ", T::Address, "&Z12"},
    {"AT&Z13?", "AT&Z13 = ", T::Address, "&Z13"},
    {"AT&Z14?", "AT&Z14 = ", T::Address, "&Z14"},
    {"AT&Z15?", "AT&Z15 = ", T::Address, "&Z15"},
    {"AT&Z16?", "AT&Z16 = ", T::Address, "&Z16"},
    {"AT&Z17?", "AT&Z17 = ", T::Address, "&Z17"},
    {"AT&Z18?", "AT&Z18 = ", T::Address, "&Z18"},
    {"AT&Z19?", "AT&Z19 = ", T::Address, "&Z19"},
    {"AT&Z20?", "AT&Z20 = ", T::Address, "&Z20"},
    {"AT&Z21?", "AT&Z21 = ", T::Address, "&Z21"},
    {"AT&Z22?", "AT&Z22 = ", T::Address, "&Z22"},
    {"AT&Z23?", "AT&Z23 = ", T::Address, "&Z23"},
    {"AT&Z24?", "AT&Z24 = ", T::Address, "&Z24"},
    {"AT&Z25?", "AT&Z25 = ", T::Address, "&Z25"},
    {"AT&Z26?", "AT&Z26 = ", T::Address, "&Z26"},
    {"AT&Z27?", "AT&Z27 = ", T::Address, "&Z27"},
    {"AT&Z28?", "AT&Z28 = ", T::Address, "&Z28"},
    {"AT&Z29?", "AT&Z29 = ", T::Address, "&Z29"},
    {"AT$A1?", "AT$A1 = ", T::Digit, "$A1"},
    {"AT$A5?", "AT$A5 = ", T::Digit, "$A5"},
    {"AT$A6?", "AT$A6 = ", T::Digit, "$A6"},
    {"AT$A8?", "AT$A8 = ", T::Digit, "$A8"},
    {"AT$A9?", "AT$A9 = ", T::Digit, "$A9"},
    {"AT$A10?", "AT$A10 = ", T::Digit, "$A10"},
    {"AT$A11?", "AT$A11 = ", T::Digit, "$A11"},
    {"AT$A12?", "AT$A12 = ", T::Digit, "$A12"},
    {"AT$A13?", "AT$A13 = ", T::Digit, "$A13"},
    {"AT$B1?", "AT$B1 = ", T::Digit, "$B1"},
    {"AT$B5?", "AT$B5 = ", T::Digit, "$B5"},
    {"AT$B6?", "AT$B6 = ", T::Digit, "$B6"},
    {"AT$B8?", "AT$B8 = ", T::Digit, "$B8"},
    {"AT$B9?", "AT$B9 = ", T::Digit, "$B9"},
    {"AT$B10?", "AT$B10 = ", T::Digit, "$B10"},
    {"AT$B11?", "AT$B11 = ", T::Digit, "$B11"},
    {"AT$B12?", "AT$B12 = ", T::Digit, "$B12"},
    {"AT$B13?", "AT$B13 = ", T::Digit, "$B13"},
    {"ATC0?", "ATC0 = ", T::Number, "C0"},
    {"ATC1?", "ATC1 = ", T::Number, "C1"},
    {"ATC2?", "ATC2 = ", T::Number, "C2"},
    {"AT#ZN?", "AT#ZN = ", T::Address, "#ZN"},
    {"AT\\T1/2*?", "AT\\T1/2* = ", T::Number, "\\T1/2*"},
    {"AT\\T2/2*?", "AT\\T2/2* = ", T::Number, "\\T2/2*"},
    {"AT\\T1/1*?", "AT\\T1/1* = ", T::Number, "\\T1/1*"},
    {"AT\\T2/1*?", "AT\\T2/1* = ", T::Number, "\\T2/1*"},
    {"AT$D11?", "AT$D11 = ", T::Text, "$D11"},
    {"AT$M1?", "AT$M1 = ", T::Number, "$M1"},
    {"AT$M2?", "AT$M2 = ", T::Number, "$M2"},
    {"AT$M3?", "AT$M3 = ", T::Number, "$M3"},
    {"AT$M4?", "AT$M4 = ", T::Number, "$M4"},
    {"AT$M5?", "AT$M5 = ", T::Number, "$M5"},
    {"AT$M6?", "AT$M6 = ", T::Number, "$M6"},
    {"AT$M7?", "AT$M7 = ", T::Number, "$M7"},
    {"AT$D5?", "AT$D5 = ", T::Number, "$D5"},
    {"AT$D6?", "AT$D6 = ", T::Number, "$D6"},
    {"AT$D7?", "AT$D7 = ", T::Number, "$D7"},
    {"AT$D8?", "AT$D8 = ", T::Number, "$D8"},
    {"AT$Z5?", "AT$Z5 = ", T::Number, "$Z5"},
    {"AT$Z0?", "AT$Z0 = ", T::Address, "$Z0"},
    {"AT$Z1?", "AT$Z1 = ", T::Address, "$Z1"},
    {"AT$Z2?", "AT$Z2 = ", T::Address, "$Z2"},
    {"AT$Y0?", "AT$Y0 = ", T::Text, "$Y0"},
    {"AT$Y1?", "AT$Y1 = ", T::Text, "$Y1"},
    {"AT$Y2?", "AT$Y2 = ", T::Text, "$Y2"},
    {"AT$D64?", "AT$D64 = ", T::Number, "$D64"},
    {"AT$D73?", "AT$D73 = ", T::Number, "$D73"},
    {"AT$D74?", "AT$D74 = ", T::Number, "$D74"},
    {"AT$D75?", "AT$D75 = ", T::Number, "$D75"},
    {"AT$A15?", "AT$A15 = ", T::Number, "$A15"},
    {"AT$A16?", "AT$A16 = ", T::Number, "$A16"},
    {"AT$A17?", "AT$A17 = ", T::Number, "$A17"},
    {"AT$A18?", "AT$A18 = ", T::Number, "$A18"},
    {"AT$A19?", "AT$A19 = ", T::Number, "$A19", kFirmware11, B::MinusOne},
    {"AT$B15?", "AT$B15 = ", T::Number, "$B15"},
    {"AT$B16?", "AT$B16 = ", T::Number, "$B16"},
    {"AT$B17?", "AT$B17 = ", T::Number, "$B17"},
    {"AT$B18?", "AT$B18 = ", T::Number, "$B18"},
    {"AT$B19?", "AT$B19 = ", T::Number, "$B19", kFirmware11, B::MinusOne},
    {"AT$N20?", "AT$N20 = ", T::Text, "$N20"},
    {"AT$A20?", "AT$A20 = ", T::Text, "$A20"},
    {"AT$B20?", "AT$B20 = ", T::Text, "$B20"},
    {"AT#ZA0?", "AT#ZA0 = ", T::Text, "#ZA0"},
    {"AT#ZA1?", "AT#ZA1 = ", T::Text, "#ZA1"},
    {"AT#ZA2?", "AT#ZA2 = ", T::Text, "#ZA2"},
    {"AT#ZA3?", "AT#ZA3 = ", T::Text, "#ZA3"},
    {"AT#ZA4?", "AT#ZA4 = ", T::Text, "#ZA4"},
    {"AT#ZA5?", "AT#ZA5 = ", T::Text, "#ZA5"},
    {"AT#ZA6?", "AT#ZA6 = ", T::Text, "#ZA6"},
    {"AT#ZA7?", "AT#ZA7 = ", T::Text, "#ZA7"},
    {"AT#ZA?", "AT#ZA = ", T::Text, "#ZA"},
    {"AT#ZB0?", "AT#ZB0 = ", T::Text, "#ZB0"},
    {"AT#ZB1?", "AT#ZB1 = ", T::Text, "#ZB1"},
    {"AT#ZB2?", "AT#ZB2 = ", T::Text, "#ZB2"},
    {"AT#ZB3?", "AT#ZB3 = ", T::Text, "#ZB3"},
    {"AT#ZB4?", "AT#ZB4 = ", T::Text, "#ZB4"},
    {"AT#ZB5?", "AT#ZB5 = ", T::Text, "#ZB5"},
    {"AT#ZB6?", "AT#ZB6 = ", T::Text, "#ZB6"},
    {"AT#ZB7?", "AT#ZB7 = ", T::Text, "#ZB7"},
    {"AT#ZB?", "AT#ZB = ", T::Text, "#ZB"},
    {"AT$N10?", "AT$N10 = ", T::Number, "$N10"},
    {"AT$D12?", "AT$D12 = ", T::Number, "$D12"},
    {"AT$D65?", "AT$D65 = ", T::Number, "$D65"},
    {"AT$D80?", "AT$D80 = ", T::Number, "$D80", kFirmware11, B::MinusOne},
    {"AT$E3?", "AT$E3 = ", T::Text, "$E3", kFirmware14, B::Skip},
    {"AT$E0?", "AT$E0 = ", T::Number, "$E0", kFirmware12, B::Skip},
    {"AT$E1?", "AT$E1 = ", T::Text, "$E1", kFirmware12, B::Skip},
    {"AT$E2?", "AT$E2 = ", T::Text, "$E2", kFirmware12, B::Skip},
    {"AT$N21?", "AT$N21 = ", T::StrictNumber, "$N21", kFirmware12, B::Skip},
    {"AT$N22?", "AT$N22 = ", T::StrictNumber, "$N22", kFirmware12, B::Skip},
    {"AT$A21?", "AT$A21 = ", T::StrictNumber, "$A21", kFirmware12, B::Skip},
    {"AT$A22?", "AT$A22 = ", T::StrictNumber, "$A22", kFirmware12, B::Skip},
    {"AT$B21?", "AT$B21 = ", T::StrictNumber, "$B21", kFirmware12, B::Skip},
    {"AT$B22?", "AT$B22 = ", T::StrictNumber, "$B22", kFirmware12, B::Skip},
    {"AT$A23?", "AT$A23 = ", T::Number, "$A23", kFirmware13, B::MinusOne},
    {"AT$A24?", "AT$A24 = ", T::Number, "$A24", kFirmware13, B::MinusOne},
    {"AT$B23?", "AT$B23 = ", T::Number, "$B23", kFirmware13, B::MinusOne},
    {"AT$B24?", "AT$B24 = ", T::Number, "$B24", kFirmware13, B::MinusOne},
    {"AT$N13?", "AT$N13 = ", T::Number, "$N13", kFirmware13, B::MinusOne},
    {"AT$N14?", "AT$N14 = ", T::Number, "$N14", kFirmware13, B::MinusOne},
    {"AT$A29?", "AT$A29 =", T::Number, "$A29", kFirmware15, B::MinusOne},
    {"AT$B29?", "AT$B29 =", T::Number, "$B29", kFirmware15, B::MinusOne},
    {"AT$A30?", "AT$A30 =", T::Number, "$A30", kFirmware16, B::MinusOne},
    {"AT$B30?", "AT$B30 =", T::Number, "$B30", kFirmware16, B::MinusOne},
};

// A number's start after blanks: a digit, or a sign or point before one.
bool HoldsNumber(std::string_view value) {
  // Only the beginning is judged, the rest is left to the conversion. For " -5" the blank is
  // skipped, the sign moves at to 2 and the digit there gives true; for "-" alone at ends up at
  // the size and the result is false.
  std::size_t at = value.find_first_not_of(" \t");
  // An empty or all-blank value has no first character, and indexing with npos would read outside
  // the view.
  if (at == std::string_view::npos) return false;
  if (value[at] == '+' || value[at] == '-') ++at;
  if (at < value.size() && value[at] == '.') ++at;
  return at < value.size() && value[at] >= '0' && value[at] <= '9';
}

// Common last step of the four integer kinds; strict is set for StrictNumber rows alone. The entry
// is written only after the conversion has succeeded, so a false leaves its earlier value in
// place.
bool StoreInt(SettingsImage& image, std::string_view reg, const std::optional<std::string>& value,
              bool strict) {
  // An answer without a number would read as 0, a value the adapter never
  // gave.
  if (!value || !HoldsNumber(*value)) return false;
  auto number = strict ? answer::StrictInt16(*value) : answer::LenientInt16(*value);
  if (!number) return false;
  image.Int(reg) = *number;
  return true;
}

// Only a missing value fails. An empty text is a valid setting and replaces the old one, whereas
// StoreInt refuses an empty value because it holds no number.
bool StoreText(std::string& target, std::optional<std::string> value) {
  if (!value) return false;
  target = std::move(*value);
  return true;
}

// Takes the row's value out of the answer and stores it; false when the answer
// does not yield one.
bool Store(const ReadRow& row, const std::string& text, SettingsImage& image) {
  // An answer that does not name the register asked (another program's, or
  // a line meant for another query) holds no value of it.
  if (answer::FindKey(text, row.key) == 0) return false;
  switch (row.take) {
    case Take::Digit:
      return StoreInt(image, row.reg, answer::DigitValue(text, row.key), false);
    case Take::TwoDigits:
      return StoreInt(image, row.reg, answer::TwoDigitValue(text, row.key), false);
    case Take::Number:
      return StoreInt(image, row.reg, answer::WholeValue(text, row.key), false);
    case Take::StrictNumber:
      return StoreInt(image, row.reg, answer::WholeValue(text, row.key), true);
    case Take::Text:
      return StoreText(image.Text(row.reg), answer::WholeValue(text, row.key));
    // Address and sub-address are replaced together, so an answer that cannot be split leaves the
    // earlier pair whole.
    case Take::Address: {
      auto parts = answer::AddressParts(text, row.key);
      if (!parts) return false;
      image.Address(row.reg) = std::move(*parts);
      return true;
    }
    // The version is taken from the stored identification. If none can be found there, the row
    // fails and the read-out ends before any gate is compared, with Ati3 already new and
    // RomVersion still the earlier one.
    case Take::Ati3: {
      if (!StoreText(image.Ati3, answer::WholeValue(text, row.key))) return false;
      auto version = answer::VersionFromIdentification(image.Ati3);
      if (!version) return false;
      image.RomVersion = *version;
      return true;
    }
    case Take::Ati4:
      return StoreText(image.Ati4, answer::WholeValue(text, row.key));
  }
  return false;
}

// An ungated row passes whatever the version is. For version 1.2f the rows gated at kFirmware11
// and kFirmware12 are reached and those at kFirmware13 are not.
bool Reached(const ReadRow& row, float romVersion) {
  return row.gate <= 0.0f || FirmwareReaches(romVersion, row.gate);
}

// Counts commands, not rows: the first seven rows make five queries, because $N6 and $N9 are taken
// from the answer to AT$N0. Rows below their gate are left out, as the walk sends nothing for
// them.
int QueriesFor(float romVersion) {
  int queries = 0;
  for (const ReadRow& row : kReadOut) {
    if (!row.command.empty() && Reached(row, romVersion)) ++queries;
  }
  return queries;
}

}  // namespace

bool ReadSettingsImage(AtLink& link, SettingsImage& image) {
  // nullptr becomes an empty std::function, which the walk tests before calling; calling an empty
  // one would throw.
  return ReadSettingsImage(link, image, nullptr);
}

bool ReadSettingsImage(AtLink& link, SettingsImage& image, const ReadOutProgress& progress) {
  // Lives outside the loop because a row without a command reads the answer the previous row left
  // here.
  std::string text;
  int asked = 0;
  for (const ReadRow& row : kReadOut) {
    // RomVersion is read afresh for every row, since the first row changes it. ATI3 and ATI4 have
    // no gate, so a version left in the image from an earlier read-out decides nothing.
    if (!Reached(row, image.RomVersion)) {
      // Overwrites what an adapter with newer firmware may have left. For version 1.2f, $A23
      // becomes -1, while $E3, a Skip row gated at 1.4, keeps its earlier value.
      if (row.below == Below::MinusOne) image.Int(row.reg) = -1;
      continue;
    }
    if (!row.command.empty()) {
      text.clear();
      // QueryCommand adds the CR and hands back the text without echo and final code. After a
      // false from here link.LastFailure() tells why; after a false from Store it is still None,
      // because the exchange itself went well.
      if (!link.QueryCommand(std::string(row.command), text)) return false;
      ++asked;
    }
    if (!Store(row, text, image)) return false;
    // Comes after Store so that even the first report, made for ATI3, counts with this adapter's
    // version. Rows sharing an answer stay silent: AT$N0 reports 5 asked, then $N6 and $N9 report
    // nothing. At the last query asked equals the total.
    if (progress && !row.command.empty()) progress(asked, QueriesFor(image.RomVersion));
  }
  return true;
}

// The first row with the register decides, so a register may stand in the table only once. "$A23"
// gives false for 1.2f and true for 1.3f. A register the table does not hold gives false, where
// the image's own lookups would throw for an unknown one.
bool ReadOutFills(std::string_view reg, float romVersion) {
  for (const ReadRow& row : kReadOut) {
    if (row.reg == reg) return Reached(row, romVersion);
  }
  return false;
}

}  // namespace k58
