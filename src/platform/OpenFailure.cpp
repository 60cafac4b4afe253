/*
 * Turns a serial port that did not open into a classified problem and into words for the user.
 * DiagnoseOpenFailure sorts the errno into a PortProblem and gathers permission facts or holders
 * only where that problem calls for them; ExplainOpenFailure writes the full text from facts and
 * holders its caller passes in. Both test for an empty path first, then for a network address, and
 * only then read the errno as a local device's, since the same number means different things:
 * ENXIO is an unknown host for an address and a missing device for a path. Network faults go
 * through one table, which gives both the problem and its words.
 */
#include "platform/OpenFailure.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/NetAddress.h"
#include "platform/PortWords.h"

namespace k58 {

namespace {

// An id without an entry in the user database is shown as its number, so the result is not empty
// for a deleted account.
std::string UserName(uid_t uid) {
  const passwd* pw = ::getpwuid(uid);
  return pw != nullptr ? pw->pw_name : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  const group* gr = ::getgrgid(gid);
  return gr != nullptr ? gr->gr_name : std::to_string(gid);
}

// Asks the account database, not the running process, whether the effective user belongs to the
// group. The primary group is compared separately because a group's member list normally leaves
// out users who have it only as their primary one.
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

// Asks which groups this process carries. They were set at login, so a group joined since then is
// in the database but not here; that difference is what leads to the advice to log in again. The
// effective group is tested first because getgroups need not include it.
bool SessionHasGroup(gid_t gid) {
  if (::getegid() == gid) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  // The test for got > 0 comes first: a failed call returns -1, and begin() + got would then lie
  // before the vector.
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

std::vector<std::string> SerialDevicesById() {
  std::vector<std::string> found;
  std::error_code ec;
  // With an error code, a directory that does not exist gives an empty loop instead of an
  // exception, so no devices is an ordinary result.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/serial/by-id", ec)) {
    found.push_back(entry.path().string());
  }
  // Directory order is unspecified; sorting keeps the list the same from one message to the next.
  std::sort(found.begin(), found.end());
  return found;
}

// "crw-rw----", as ls shows it.
std::string ModeText(unsigned mode) {
  std::string text = S_ISCHR(mode) ? "c" : S_ISDIR(mode) ? "d" : S_ISREG(mode) ? "-" : "?";
  const char* letters = "rwxrwxrwx";
  // Walks the nine permission bits from the owner's read bit (8) down to the others' execute bit
  // (0). For 0660 bits 8, 7, 5 and 4 are set, which gives "rw-rw----" after the type letter.
  for (int bit = 8; bit >= 0; --bit) text += (mode >> bit) & 1 ? letters[8 - bit] : '-';
  return text;
}

// Builds the phrase that names the port by wrapping one sentence in the next: COM number and path,
// then the link's target, then where the mapping came from. A mapping with number 0 has no COM
// name to explain and is named by its path alone.
std::string Subject(const PortMapping& mapping, const DeviceFacts& facts, Language language) {
  if (mapping.number == 0) return mapping.path;
  std::string text =
      Say(language, PortWord::ComIs, {"COM" + std::to_string(mapping.number), mapping.path});
  // The target is empty for a network address or a path that does not exist, and equals the path
  // when no link was followed; neither adds anything to the sentence.
  if (!facts.target.empty() && facts.target != mapping.path)
    text = Say(language, PortWord::WhichIs, {text, facts.target});
  switch (mapping.source) {
    case PortSource::Environment:
    case PortSource::PortsConf:
      return Say(language, PortWord::NamedIn, {text, mapping.origin});
    case PortSource::Found:
    case PortSource::None:
      break;
  }
  return Say(language, PortWord::Found, {text});
}

// What a user the device refused can do: join the group that may use it,
// log in again once joined, or, when neither would help (only its owner may
// use it, or the group already had no effect), ask the administrator.
PortWord PermissionRemedy(const DeviceFacts& facts) {
  // A serial port needs both reading and writing, so a group with one of the two bits is no help:
  // mode 0640 leads to the administrator even for a member, 0660 to joining the group or logging
  // in again.
  const bool groupMayUse = (facts.mode & S_IRGRP) != 0 && (facts.mode & S_IWGRP) != 0;
  if (groupMayUse && !facts.groupListsUser) return PortWord::JoinGroup;
  if (groupMayUse && !facts.sessionHasGroup) return PortWord::LogInAgain;
  return PortWord::AskAdministrator;
}

std::string PermissionAdvice(const DeviceFacts& facts, Language language) {
  return "  " + SayPermissionRemedy(language, facts) + "\n";
}

std::string MissingAdvice(const DeviceFacts& facts, Language language) {
  if (facts.presentSerialDevices.empty())
    return "  " + Say(language, PortWord::MissingNoCable) + "\n";
  std::string text = "  " + Say(language, PortWord::MissingCablesHeader) + "\n";
  for (const std::string& device : facts.presentSerialDevices) text += "    " + device + "\n";
  return text;
}

std::string NoDeviceAdvice(const PortMapping& mapping, Language language) {
  const std::string conf = PortsConfPath();
  return Say(language, PortWord::NoDevice,
             {"COM" + std::to_string(mapping.number), conf.empty() ? "ports.conf" : conf}) +
         "\n";
}

// The same server's port named as a raw one.
std::string RawAddress(const std::string& path, Language language) {
  const std::size_t at = path.find("://");
  if (at == std::string::npos)
    return language == Language::Japanese ? "tcp://ホスト:ポート" : "tcp://HOST:PORT";
  return "tcp://" + path.substr(at + 3);
}

// A port server's port that did not open: the network device's errno, the
// problem the port selection shows, and the words both programs say. A new
// fault is a row here and its words in PortWords.
struct NetFault {
  int error;
  PortProblem problem;
  PortWord word;
};
// Row order matters where a problem has several rows: the first is the fallback of NetWord, so
// HostSilent without a matching errno is worded as a timeout. A malformed address has no row,
// since it is recognised by parsing the path and not by its errno.
constexpr NetFault kNetFaults[] = {
    {ENXIO, PortProblem::HostNotFound, PortWord::HostNotFound},
    {ECONNREFUSED, PortProblem::Refused, PortWord::Refused},
    {ETIMEDOUT, PortProblem::HostSilent, PortWord::HostSilent},
    {EHOSTUNREACH, PortProblem::HostSilent, PortWord::HostUnreachable},
    {ENETUNREACH, PortProblem::HostSilent, PortWord::HostUnreachable},
    {EPROTONOSUPPORT, PortProblem::NoPortControl, PortWord::NoPortControl},
    {EPROTO, PortProblem::NoRfc2217, PortWord::NoRfc2217},
    {EBUSY, PortProblem::ClientBusy, PortWord::ServerClosed},
};

// The words of a problem; its errno picks among several.
std::optional<PortWord> NetWord(PortProblem problem, int error, const std::string& remark) {
  if (problem == PortProblem::BadAddress) return PortWord::BadAddress;
  if (problem == PortProblem::ClientBusy && !remark.empty()) return PortWord::ServerClosedSaying;
  // The first row with this problem, kept in case no row matches the errno as well. HostSilent
  // with ENETUNREACH gives HostUnreachable; HostSilent with 0 gives HostSilent.
  const NetFault* found = nullptr;
  for (const NetFault& fault : kNetFaults) {
    if (fault.problem != problem) continue;
    if (fault.error == error) return fault.word;
    if (!found) found = &fault;
  }
  if (!found) return std::nullopt;
  return found->word;
}

PortProblem NetProblem(const std::string& path, int error) {
  // Parsing comes before the table, so a malformed address is reported as such whatever the errno.
  // The reason is dropped here; SayNetProblem parses again to get it in the user's language.
  if (std::string why; !ParseNetAddress(path, why)) return PortProblem::BadAddress;
  for (const NetFault& fault : kNetFaults) {
    if (fault.error == error) return fault.problem;
  }
  return PortProblem::Other;
}

// Why a port server's port did not open; the errno values are the network
// device's.
std::string ExplainNetFailure(const std::string& subject, const std::string& path, int error,
                              const std::string& remark, Language language) {
  const PortProblem problem = NetProblem(path, error);
  if (problem != PortProblem::Other)
    return SayNetProblem(language, problem, error, subject, path, remark) + "\n";
  // An errno of 0 has no row and ends up here; strerror would describe it as a success, so it is
  // worded without any system text.
  if (error == 0) return Say(language, PortWord::CannotOpen, {subject}) + "\n";
  return Say(language, PortWord::SystemError, {subject, std::strerror(error)}) + "\n";
}

}  // namespace

std::string SayPermissionRemedy(Language language, const DeviceFacts& facts) {
  const std::string device = facts.target.empty() ? "The device" : facts.target;
  const std::string mode = ModeText(facts.mode);
  // The order of the arguments differs from word to word and must match the places in that word's
  // text: LogInAgain takes the group first, the others the device.
  switch (const PortWord word = PermissionRemedy(facts)) {
    case PortWord::JoinGroup:
      return Say(language, word, {device, mode, facts.group});
    case PortWord::LogInAgain:
      return Say(language, word, {facts.group, device, mode});
    default:
      return Say(language, word, {device, mode, facts.owner, facts.group});
  }
}

std::string SayNetProblem(Language language, PortProblem problem, int error,
                          const std::string& subject, const std::string& path,
                          const std::string& remark) {
  const std::optional<PortWord> word = NetWord(problem, error, remark);
  // A problem without a row in the table, such as Other, gives an empty string.
  if (!word) return {};
  std::string why;
  const std::optional<NetAddress> address = ParseNetAddress(path, why, language);
  // When the address does not parse, the whole path stands in for the host and the port stays
  // empty; why then holds the reason.
  const std::string host = address ? address->host : path;
  const std::string port = address ? std::to_string(address->port) : std::string();
  return Say(language, *word,
             {subject, host, port, RawAddress(path, language),
              error != 0 ? std::strerror(error) : "", remark, why});
}

namespace {

// The process may end before its name is read; the name is then "?" and the pid is still given.
DeviceHolder HolderOf(const std::string& pid) {
  std::string name;
  std::getline(std::ifstream("/proc/" + pid + "/comm"), name);
  return {name.empty() ? "?" : name, pid};
}

// The processes whose lock on the device keeps it busy (/proc/locks:
// "1: FLOCK  ADVISORY  WRITE 2196 fe:00:10996213 0 EOF", the device and inode
// of the file locked).
std::vector<DeviceHolder> LockHolders(const struct stat& device) {
  // Written as the kernel writes it, so that plain text comparison is enough: major and minor in
  // at least two hex digits, the inode in decimal. It is st_dev, the file system that holds the
  // device node, not st_rdev, the device the node stands for.
  char id[64];
  std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(device.st_dev), minor(device.st_dev),
                static_cast<unsigned long long>(device.st_ino));
  std::vector<DeviceHolder> holders;
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, file;
    // A waiting lock ("1: -> FLOCK ...") holds nothing.
    if (!(fields >> number >> kind >> mode >> access >> pid >> file) || kind == "->") continue;
    // A process may hold several locks on the same file; it is named once.
    if (file == id && std::none_of(holders.begin(), holders.end(),
                                   [&](const DeviceHolder& h) { return h.pid == pid; }))
      holders.push_back(HolderOf(pid));
  }
  return holders;
}

// The processes that have the device open, where this user may read their
// descriptors: another user's program stays unnamed.
std::vector<DeviceHolder> OpenHolders(const std::filesystem::path& device) {
  std::vector<DeviceHolder> holders;
  std::error_code ec;
  for (const auto& process : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = process.path().filename().string();
    // Only the directories of /proc with all-digit names are processes.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (pid == std::to_string(::getpid())) continue;
    std::error_code unreadable;
    for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", unreadable)) {
      // A descriptor can be closed between the listing and this read; the link then reads as an
      // empty path, which does not match the device.
      std::error_code gone;
      if (std::filesystem::read_symlink(fd.path(), gone) == device) {
        holders.push_back(HolderOf(pid));
        break;
      }
    }
  }
  return holders;
}

}  // namespace

std::vector<DeviceHolder> DeviceHolders(const std::string& path) {
  std::error_code ec;
  // Links are resolved first because the descriptors in /proc show the real path: a name under
  // /dev/serial/by-id would not match them. A path that cannot be resolved or examined has no
  // holders to report.
  const std::filesystem::path device = std::filesystem::canonical(path, ec);
  struct stat info {};
  if (ec || ::stat(device.c_str(), &info) != 0) return {};
  // A lock names the one that keeps the port; a pty's own server, say, may
  // have it open as well without holding it. Without a lock (TIOCEXCL) any
  // program that has it open may be the one.
  std::vector<DeviceHolder> holders = LockHolders(info);
  return holders.empty() ? OpenHolders(device) : holders;
}

std::string HoldersText(const std::vector<DeviceHolder>& holders, Language language) {
  std::string text;
  for (const DeviceHolder& holder : holders) {
    if (!text.empty()) text += Say(language, PortWord::HolderSeparator);
    text += Say(language, PortWord::Holder, {holder.program, holder.pid});
  }
  return text;
}

// Fills in as much as can be learned. The list of present devices is there even when the path does
// not exist, since the advice for a missing device needs it; the other fields keep their defaults
// then, with exists false.
DeviceFacts InspectDevice(const std::string& path) {
  DeviceFacts facts;
  facts.presentSerialDevices = SerialDevicesById();
  // An address is no file, and must not be taken for one relative to here.
  if (LooksLikeNetAddress(path)) return facts;
  // stat follows links, so mode, owner and group are those of the device itself and not of a link
  // to it.
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return facts;
  facts.exists = true;
  // realpath allocates the result, which must be freed here. Should it fail, target stays empty,
  // and the texts do without it.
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

// Only puts into words what it is given: facts should come from InspectDevice for the same path,
// and holders may be empty, in which case a busy port is reported without naming a program.
std::string ExplainOpenFailure(const PortMapping& mapping, int error, const DeviceFacts& facts,
                               const std::vector<DeviceHolder>& holders, const std::string& remark,
                               Language language) {
  if (mapping.path.empty()) return NoDeviceAdvice(mapping, language);
  const std::string subject = Subject(mapping, facts, language);
  if (LooksLikeNetAddress(mapping.path))
    return ExplainNetFailure(subject, mapping.path, error, remark, language);
  switch (error) {
    case EACCES:
    case EPERM:
      return Say(language, PortWord::NoPermission, {subject}) + "\n" +
             PermissionAdvice(facts, language);
    case ENOENT:
      return Say(language, PortWord::MissingNamed, {subject}) + "\n" +
             MissingAdvice(facts, language);
    case EBUSY:
    case EWOULDBLOCK:
      return (holders.empty() ? Say(language, PortWord::Busy, {subject})
                              : Say(language, PortWord::BusyHeldBy,
                                    {subject, HoldersText(holders, language)})) +
             "\n";
    case 0:
      return Say(language, PortWord::CannotOpen, {subject}) + "\n";
    default:
      return Say(language, PortWord::SystemError, {subject, std::strerror(error)}) + "\n";
  }
}

// The counterpart for callers that need the problem as a value. Facts are gathered only for a
// refused permission and holders only for a busy port; for other problems these fields keep their
// defaults.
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
    // A device node can exist with no device behind it, which opening reports as ENXIO or ENODEV;
    // for the user that is the same as a missing port.
    case ENXIO:
      failure.problem = PortProblem::Missing;
      break;
    case EACCES:
    case EPERM:
      failure.problem = PortProblem::NoPermission;
      failure.facts = InspectDevice(mapping.path);
      break;
    case EBUSY:
    // A non-blocking flock on a file locked elsewhere fails with EWOULDBLOCK, while a port in
    // exclusive mode (TIOCEXCL) refuses the open with EBUSY; both mean that another program has
    // it.
    case EWOULDBLOCK:
      failure.problem = PortProblem::Busy;
      failure.holders = DeviceHolders(mapping.path);
      break;
    default:
      failure.problem = PortProblem::Other;
  }
  return failure;
}

}  // namespace k58
