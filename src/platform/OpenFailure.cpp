#include "platform/OpenFailure.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/NetAddress.h"

namespace k58 {

namespace {

std::string UserName(uid_t uid) {
  const passwd* pw = ::getpwuid(uid);
  return pw != nullptr ? pw->pw_name : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  const group* gr = ::getgrgid(gid);
  return gr != nullptr ? gr->gr_name : std::to_string(gid);
}

bool DatabaseListsUser(gid_t gid) {
  const passwd* pw = ::getpwuid(::geteuid());
  if (pw == nullptr) return false;
  if (pw->pw_gid == gid) return true;
  const std::string name = pw->pw_name;
  const group* gr = ::getgrgid(gid);
  if (gr == nullptr) return false;
  for (char** member = gr->gr_mem; *member != nullptr; ++member) {
    if (name == *member) return true;
  }
  return false;
}

bool SessionHasGroup(gid_t gid) {
  if (::getegid() == gid) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

std::vector<std::string> SerialDevicesById() {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/serial/by-id", ec)) {
    found.push_back(entry.path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// "crw-rw----", as ls shows it.
std::string ModeText(unsigned mode) {
  std::string text = S_ISCHR(mode) ? "c" : S_ISDIR(mode) ? "d" : S_ISREG(mode) ? "-" : "?";
  const char* letters = "rwxrwxrwx";
  for (int bit = 8; bit >= 0; --bit) text += (mode >> bit) & 1 ? letters[8 - bit] : '-';
  return text;
}

std::string Subject(const PortMapping& mapping, const DeviceFacts& facts) {
  if (mapping.number == 0) return mapping.path;
  std::string text = "COM" + std::to_string(mapping.number) + " is " + mapping.path;
  if (!facts.target.empty() && facts.target != mapping.path) text += ", which is " + facts.target;
  switch (mapping.source) {
    case PortSource::Environment:
    case PortSource::PortsConf:
      return text + " (named in " + mapping.origin + ")";
    case PortSource::Found:
    case PortSource::None:
      break;
  }
  return text + " (found)";
}

std::string PermissionAdvice(const DeviceFacts& facts) {
  const std::string device = facts.target.empty() ? "The device" : facts.target;
  const std::string mode = ModeText(facts.mode);
  const bool groupMayUse = (facts.mode & S_IRGRP) != 0 && (facts.mode & S_IWGRP) != 0;
  if (groupMayUse && !facts.groupListsUser) {
    return "  " + device + " (" + mode + ") belongs to group \"" + facts.group +
           "\", which you are not in. Join it with\n"
           "    sudo usermod -aG " +
           facts.group +
           " $USER\n"
           "  and log out and back in.\n";
  }
  if (groupMayUse && !facts.sessionHasGroup) {
    return "  You are in group \"" + facts.group + "\", which may use " + device + " (" + mode +
           "), but this session started before you joined it: log out and back in.\n";
  }
  return "  " + device + " (" + mode + ", owner \"" + facts.owner + "\", group \"" + facts.group +
         "\") does not let you read and write it; ask the administrator for access.\n";
}

std::string MissingAdvice(const DeviceFacts& facts) {
  std::string text;
  if (facts.presentSerialDevices.empty()) {
    text += "  No USB-serial device is connected (/dev/serial/by-id/ is empty).\n";
  } else {
    text += "  USB-serial devices connected now:\n";
    for (const std::string& device : facts.presentSerialDevices) text += "    " + device + "\n";
  }
  return text;
}

std::string NoDeviceAdvice(const PortMapping& mapping) {
  const std::string conf = PortsConfPath();
  return "COM" + std::to_string(mapping.number) +
         " has no device: no serial device is present for it (\"k58ta ports\" lists what "
         "is).\n  Plug in a USB-serial cable, or name a device for it in " +
         (conf.empty() ? "ports.conf" : conf) + ", for example\n    COM" +
         std::to_string(mapping.number) + "=/dev/serial/by-id/...\n";
}

// Why a port server's port did not open; the errno values are the network
// device's.
std::string ExplainNetFailure(const std::string& subject, const std::string& path, int error,
                              const std::string& remark) {
  std::string why;
  const std::optional<NetAddress> address = ParseNetAddress(path, why);
  if (!address) {
    return subject + ": not a network address: " + why +
           ".\n  Write rfc2217://HOST:PORT or tcp://HOST:PORT (an IPv6 address in brackets: "
           "[::1]).\n";
  }
  const std::string port = std::to_string(address->port);
  switch (error) {
    case ENXIO:
      return subject + ": the host \"" + address->host + "\" is not found.\n";
    case ECONNREFUSED:
      return subject + ": connection refused: nothing serves port " + port + " on " +
             address->host + ".\n  Is the port server running, and is " + port +
             " the port in its configuration?\n";
    case ETIMEDOUT:
      return subject + ": no answer from the host.\n";
    case EPROTO:
      return subject +
             ": it connected, but the server does not speak RFC 2217 (it agreed on no port "
             "control).\n  If the server sends raw bytes at the adapter's speed, name it tcp://" +
             path.substr(path.find("://") + 3) + ".\n";
    case EHOSTUNREACH:
    case ENETUNREACH:
      return subject + ": the host cannot be reached (" + std::strerror(error) + ").\n";
    case EPROTONOSUPPORT:
      return subject +
             ": the server refused port control (RFC 2217).\n  Turn RFC 2217 on for this port "
             "in the server, or name it tcp://" +
             path.substr(path.find("://") + 3) +
             " if the server sends raw bytes at the adapter's speed.\n";
    case EBUSY:
      if (!remark.empty())
        return subject + ": the server closed the connection at once, saying \"" + remark + "\".\n";
      return subject +
             ": the server closed the connection at once: another client is using the port, or "
             "the server cannot open its serial device.\n";
    case 0:
      return subject + ": cannot be opened.\n";
    default:
      return subject + ": " + std::strerror(error) + ".\n";
  }
}

PortProblem NetProblem(const std::string& path, int error) {
  if (std::string why; !ParseNetAddress(path, why)) return PortProblem::BadAddress;
  switch (error) {
    case ENXIO:
      return PortProblem::HostNotFound;
    case ECONNREFUSED:
      return PortProblem::Refused;
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
      return PortProblem::HostSilent;
    case EPROTONOSUPPORT:
      return PortProblem::NoPortControl;
    case EPROTO:
      return PortProblem::NoRfc2217;
    case EBUSY:
      return PortProblem::ClientBusy;
    default:
      return PortProblem::Other;
  }
}

}  // namespace

DeviceFacts InspectDevice(const std::string& path) {
  DeviceFacts facts;
  facts.presentSerialDevices = SerialDevicesById();
  // An address is no file, and must not be taken for one relative to here.
  if (LooksLikeNetAddress(path)) return facts;
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return facts;
  facts.exists = true;
  if (char* real = ::realpath(path.c_str(), nullptr); real != nullptr) {
    facts.target = real;
    std::free(real);
  }
  facts.mode = st.st_mode;
  facts.owner = UserName(st.st_uid);
  facts.group = GroupName(st.st_gid);
  facts.groupListsUser = DatabaseListsUser(st.st_gid);
  facts.sessionHasGroup = SessionHasGroup(st.st_gid);
  return facts;
}

std::string ExplainOpenFailure(const PortMapping& mapping, int error, const DeviceFacts& facts,
                               const std::string& remark) {
  if (mapping.path.empty()) return NoDeviceAdvice(mapping);
  const std::string subject = Subject(mapping, facts);
  if (LooksLikeNetAddress(mapping.path))
    return ExplainNetFailure(subject, mapping.path, error, remark);
  switch (error) {
    case EACCES:
    case EPERM:
      return subject + ": permission denied.\n" + PermissionAdvice(facts);
    case ENOENT:
      return subject + ": the device does not exist. Is the cable plugged in?\n" +
             MissingAdvice(facts);
    case EBUSY:
    case EWOULDBLOCK:
      return subject + ": another program (a terminal program, a modem manager) holds it.\n";
    case 0:
      return subject + ": cannot be opened.\n";
    default:
      return subject + ": " + std::strerror(error) + ".\n";
  }
}

PortFailure DiagnoseOpenFailure(const PortMapping& mapping, int error, const std::string& remark) {
  PortFailure failure;
  failure.mapping = mapping;
  failure.error = error;
  failure.remark = remark;
  if (mapping.path.empty()) {
    failure.problem = PortProblem::NoDevice;
    return failure;
  }
  if (LooksLikeNetAddress(mapping.path)) {
    failure.problem = NetProblem(mapping.path, error);
    return failure;
  }
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      failure.problem = PortProblem::Missing;
      break;
    case EACCES:
    case EPERM:
      failure.problem = PortProblem::NoPermission;
      failure.facts = InspectDevice(mapping.path);
      break;
    case EBUSY:
    case EWOULDBLOCK:
      failure.problem = PortProblem::Busy;
      break;
    default:
      failure.problem = PortProblem::Other;
  }
  return failure;
}

}  // namespace k58
