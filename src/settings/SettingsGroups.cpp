/*
 * Gathers the settings dialogs into one table of form, load function and writer rows, which
 * callers can walk without knowing the single dialogs. Both TEL ports run the same code with a
 * port number, so small templates turn each port into plain functions that fit the table's
 * pointers.
 */
#include "settings/SettingsGroups.h"

#include "settings/DataPortSettings.h"
#include "settings/PortCommonSettings.h"
#include "settings/SelfAddressSettings.h"
#include "settings/SpeedDialSettings.h"
#include "settings/TelCommonSettings.h"
#include "settings/TelPortSettings.h"

namespace k58 {
namespace {

template <int Port>
void LoadTelPort(const SettingsImage& image, DialogControls& controls) {
  LoadTelPortSettings(Port, image, controls);
}

template <int Port>
std::span<const WriterRow> TelPortRows() {
  return TelPortWriterRows(Port);
}

}  // namespace

std::span<const SettingsGroup> SettingsGroups() {
  // Built on the first call and kept until the program ends, so the returned span and pointers to
  // its elements stay valid.
  static const SettingsGroup kGroups[] = {
      {PortCommonForm(), LoadPortCommonSettings, PortCommonWriterRows},
      {TelPortFormOf(1), LoadTelPort<1>, TelPortRows<1>},
      {TelPortFormOf(2), LoadTelPort<2>, TelPortRows<2>},
      {SpeedDialForm(), LoadSpeedDials, SpeedDialWriterRows},
      {SelfAddressForm(), LoadSelfAddresses, SelfAddressWriterRows},
      {TelCommonForm(), LoadTelCommonSettings, TelCommonWriterRows},
      {DataPortForm(), LoadDataPortSettings, DataPortWriterRows},
  };
  return kGroups;
}

}  // namespace k58
