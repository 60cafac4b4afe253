#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "language/Language.h"

// What the programs say when a port does not open, when ports.conf holds a
// line they cannot use and when a network address is malformed: one row per
// fault, in both languages, so that k58ta (in the user's language) and the
// port selection window (in Japanese) say the same. A new fault is a new row.
namespace k58 {

enum class PortWord {
  // A port that does not open; {0} is the port as the message names it.
  NoDevice,      // {0} COMn, {1} ports.conf
  Missing,       // {0} COMn, {1} the device path
  MissingNamed,  // {0} the port as the message names it
  MissingNoCable,
  MissingCablesHeader,
  NoPermission,
  JoinGroup,         // {0} the device, {1} its mode, {2} the group
  LogInAgain,        // {0} the group, {1} the device, {2} its mode
  AskAdministrator,  // {0} the device, {1} its mode, {2} owner, {3} group
  Busy,
  BusyHeldBy,       // {1} the programs (Holder)
  Holder,           // {0} a program, {1} its process id
  HolderSeparator,  // between two holders
  NotSerial,
  CannotOpen,
  SystemError,  // {1} the system's words
  // A port server's port, all with the same places (SayNetProblem): {1} the
  // host, {2} the port, {3} the address as a raw port, {4} the system's
  // words, {5} what the server said, {6} what is wrong with the address.
  BadAddress,
  HostNotFound,
  Refused,
  HostSilent,
  HostUnreachable,
  NoPortControl,
  NoRfc2217,
  ServerClosed,
  ServerClosedSaying,
  // The port as the messages name it.
  ComIs,    // {0} COMn, {1} the path
  WhichIs,  // {0} the subject, {1} where the path leads
  NamedIn,  // {0} the subject, {1} where it was named
  Found,    // {0} the subject
  // ports.conf: {0} the file, {1} the line.
  ConfUnreadable,  // {1} why
  ConfIgnored,     // {2} why
  ConfReplaced,    // {2} COMn, {3} the earlier line
  ConfNoEquals,
  ConfOnlyComOneToNine,
  ConfNoAddress,  // {0} what the line names, {1} why
  ConfRelativePath,
  // A malformed network address.
  AddressForm,
  AddressScheme,
  AddressNoBracket,
  AddressNotIpv6,  // {0} the host
  AddressNoPort,
  AddressNoHost,
  AddressIpv6Brackets,  // {0} the host
  AddressNotHostName,   // {0} the host
  AddressNotIpv4,       // {0} the host
  AddressPortRange,
};

// The row's text in that language, its places filled.
std::string Say(Language language, PortWord word,
                std::initializer_list<std::string_view> args = {});

}  // namespace k58
