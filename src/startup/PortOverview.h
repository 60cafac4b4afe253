#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/OpenFailure.h"
#include "platform/PortNames.h"
#include "platform/SerialDevices.h"

namespace k58 {

// What the port selection shows beside the COM numbers: the table is read
// again whenever one of the watched folders changes.
struct PortOverview {
  std::function<PortTable()> read;
  std::vector<std::string> watched;
};

// The ports as the search maps them, watched where devices come and go.
PortOverview OverviewOf(const SerialDevicesPresent& present);

// One COM number in the port selection's words.
struct PortRow {
  std::string name;         // "COM1"
  std::string description;  // what the device is, or that there is none
  std::string device;       // its stable name without the folder, else its path
  std::string detail;       // every path that leads to it, for a tool tip
};

PortRow DescribePort(const PortMapping& mapping);

// The folders to watch besides the overview's own: for each device path that
// K58TA_COMn or ports.conf names, the folder it would appear in, or while
// that folder is missing too, its nearest existing ancestor (a by-id folder
// comes with the first cable). Network addresses have none.
std::vector<std::string> NamedPathFolders(const PortTable& table);

// "230400, 115200": speeds as the messages list them.
std::string SpeedList(std::span<const int> speeds);

// Why the port just searched has no adapter, and what the user can do; empty
// when nothing failed.
std::string FailureText(const PortFailure& failure);

// The same as the devices now present tell it, for the line above the list
// that follows them: once the missing device of the failed port is there,
// the port is worth another search; once its device is gone, it has none.
std::string FailureTextNow(const PortFailure& failure, const PortTable& now);

}  // namespace k58
