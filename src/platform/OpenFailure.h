#pragma once

#include <string>
#include <vector>

#include "language/Language.h"
#include "platform/PortNames.h"

namespace k58 {

// What the system says about a device path, as far as it explains why the
// device would not open.
struct DeviceFacts {
  bool exists = false;
  std::string target;  // where a symbolic link such as /dev/serial/by-id/... leads
  unsigned mode = 0;   // st_mode
  std::string owner;
  std::string group;
  bool groupListsUser = false;   // the group database makes the user a member
  bool sessionHasGroup = false;  // this process already runs with the group
  // /dev/serial/by-id/... entries, the stable names of USB-serial cables.
  std::vector<std::string> presentSerialDevices;
};

DeviceFacts InspectDevice(const std::string& path);

// A program that holds a device open, as /proc tells where this user may
// read it.
struct DeviceHolder {
  std::string program;  // its name, as /proc/PID/comm gives it
  std::string pid;
};
std::vector<DeviceHolder> DeviceHolders(const std::string& path);
// "minicom (process 1234)", several joined by commas; empty for none.
std::string HoldersText(const std::vector<DeviceHolder>& holders, Language language);

// One message for standard error: which device COMn stands for, where that
// came from, why it did not open (error is an errno value, 0 when unknown)
// and what the user can do about it. A busy device names holders, the
// programs found holding it (DeviceHolders), when there are any. A mapping
// with number 0 is a device named directly, not as COMn.
std::string ExplainOpenFailure(const PortMapping& mapping, int error, const DeviceFacts& facts,
                               const std::vector<DeviceHolder>& holders,
                               const std::string& remark = {},
                               Language language = Language::English);

// Why the search on a port stopped without an adapter, for the port selection.
enum class PortProblem {
  None,
  NoDevice,       // COMn stands for no device
  Missing,        // the device it stands for is not there
  NoPermission,   // this user may not open it
  Busy,           // another program holds it
  NotSerial,      // it opened but is no serial line
  NoAnswer,       // no adapter answers at any speed
  Chatter,        // something on it sends without pause: it is not the adapter
  Held,           // the handshake lets no byte out (CTS low): adapter off, or a cable without it
  SpeedRefused,   // no line speed could be set (a port server refused them)
  ReadOutFailed,  // the adapter stopped answering while its settings were read
  // COMn is a port server's port:
  BadAddress,     // the network address is malformed
  HostNotFound,   // its host name is not known
  Refused,        // the host refused the connection
  HostSilent,     // the host did not answer in time, or cannot be reached
  NoPortControl,  // the server refused to set the line (RFC 2217)
  NoRfc2217,      // it connected, but the server does not speak RFC 2217
  ClientBusy,     // the server closed the connection at once: another client uses it
  Other,          // an error of its own (error)
};

struct PortFailure {
  PortProblem problem = PortProblem::None;
  PortMapping mapping;
  int error = 0;                      // errno of the open, when it failed
  DeviceFacts facts;                  // owner, group and membership, when permission was refused
  std::string remark;                 // what a port server said as it closed the connection
  std::vector<DeviceHolder> holders;  // for Busy, when the system tells
  // Speeds the device (or its port server) would not run at, when the search
  // found no adapter at the others.
  std::vector<int> refusedSpeeds;
};

// What a user the device described by facts refused can do about it, in
// language: the one sentence k58ta and the port selection say.
std::string SayPermissionRemedy(Language language, const DeviceFacts& facts);

// What the programs say, in language, about a port server's port that did
// not open with problem (BadAddress to ClientBusy): subject names the port;
// error, the network device's errno, picks among a problem's words (a host
// that cannot be reached is silent too); remark is what the server said as
// it closed. Empty for a problem that is not a port server's.
std::string SayNetProblem(Language language, PortProblem problem, int error,
                          const std::string& subject, const std::string& path,
                          const std::string& remark);

// The open of mapping failed with error (an errno value); remark is what the
// far end said, if anything.
PortFailure DiagnoseOpenFailure(const PortMapping& mapping, int error,
                                const std::string& remark = {});

}  // namespace k58
