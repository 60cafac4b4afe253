/*
 * Checks how a failed open of a serial port is explained to the user. Most tests build a
 * PortMapping and an errno by hand and compare the text of ExplainOpenFailure, which is given the
 * device's facts and holders as arguments, so no real serial hardware is needed. InspectDevice and
 * DeviceHolders gather those facts from the system and are run here against temporary files and
 * child processes. DiagnoseOpenFailure takes just the mapping, the errno and an optional remark,
 * and returns a PortFailure with the problem, the remark and the holders.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/OpenFailure.h"
#include "startup/TempDir.h"
#include "support/ScopedEnv.h"

namespace k58 {
namespace {

// Builds a mapping directly, so the tests below depend on neither a ports.conf file nor a
// K58TA_COMn variable. The origin is what the messages quote after "named in"; for a Found port it
// stays empty and the text says "(found)".
PortMapping Named(int number, const std::string& path, PortSource source, std::string origin) {
  PortMapping m;
  m.number = number;
  m.path = path;
  m.source = source;
  m.origin = std::move(origin);
  return m;
}

// Facts of a character device that is present, owned by root and in group dialout. The mode
// carries the S_IFCHR type bit as well as the permissions, which is why 0660 is expected as
// crw-rw---- with a leading c. listed and inSession are separate because a user just added to a
// group is listed in it while the running session still lacks it.
DeviceFacts Device(const std::string& target, unsigned permissions, bool listed, bool inSession) {
  DeviceFacts f;
  f.exists = true;
  f.target = target;
  f.mode = S_IFCHR | permissions;
  f.owner = "root";
  f.group = "dialout";
  f.groupListsUser = listed;
  f.sessionHasGroup = inSession;
  return f;
}

TEST(ExplainOpenFailure, SaysWhyAndWhatToDo) {
  // The advice for a port without a device quotes the full ports.conf path. Fixing the variable
  // makes that path /home/u/.config/k58ta/ports.conf whoever runs the test.
  ScopedEnv config("XDG_CONFIG_HOME", "/home/u/.config");
  const std::string conf = "/home/u/.config/k58ta/ports.conf line 2";
  const PortMapping usb = Named(1, "/dev/ttyUSB0", PortSource::PortsConf, conf);
  const PortMapping byId =
      Named(2, "/dev/serial/by-id/usb-cable-if00-port0", PortSource::Environment, "K58TA_COM2");
  const PortMapping plain = Named(3, "/dev/ttyS2", PortSource::Found, "");
  // Left at its defaults, this stands for a device that is not there and for a system with no
  // serial device present. cablesThere differs just in the list of devices it offers instead.
  DeviceFacts missing;
  DeviceFacts cablesThere;
  cablesThere.presentSerialDevices = {"/dev/serial/by-id/usb-a-if00-port0",
                                      "/dev/serial/by-id/usb-b-if00-port0"};
  struct Case {
    const char* what;
    PortMapping mapping;
    int error;
    DeviceFacts facts;
    std::vector<std::string> says;
    // Advice that would not help in this case. With mode 0600, for example, the group has no
    // access at all, so joining it with usermod would change nothing and must not be suggested.
    std::vector<std::string> doesNotSay;
  } cases[] = {
      {"not in the device's group",
       usb,
       EACCES,
       Device("/dev/ttyUSB0", 0660, false, false),
       {"COM1 is /dev/ttyUSB0 (named in " + conf + "): permission denied.\n",
        "/dev/ttyUSB0 (crw-rw----) belongs to group \"dialout\"",
        "    sudo usermod -aG dialout $USER\n", "log out and back in"},
       {"which is"}},
      {"joined the group but not logged in again",
       usb,
       EACCES,
       Device("/dev/ttyUSB0", 0660, true, false),
       {"permission denied", "You are in group \"dialout\"", "log out and back in"},
       {"usermod"}},
      {"only the owner may use it",
       usb,
       EPERM,
       Device("/dev/ttyUSB0", 0600, false, false),
       {"permission denied", "(crw-------, owner \"root\", group \"dialout\")",
        "ask the administrator"},
       {"usermod"}},
      {"in the group, in this session, and still refused",
       usb,
       EACCES,
       Device("/dev/ttyUSB0", 0660, true, true),
       {"permission denied", "(crw-rw----, owner \"root\", group \"dialout\")",
        "ask the administrator"},
       {"usermod", "log out"}},
      {"through a stable name",
       byId,
       EACCES,
       Device("/dev/ttyUSB3", 0660, false, false),
       {"COM2 is /dev/serial/by-id/usb-cable-if00-port0, which is /dev/ttyUSB3 (named in "
        "K58TA_COM2): permission denied.\n",
        "/dev/ttyUSB3 (crw-rw----) belongs to group \"dialout\""},
       {}},
      {"a device found that has gone since",
       plain,
       ENOENT,
       cablesThere,
       {"COM3 is /dev/ttyS2 (found): the device does not exist. Is the cable plugged in?\n",
        "connected now:\n    /dev/serial/by-id/usb-a-if00-port0\n    "
        "/dev/serial/by-id/usb-b-if00-port0\n"},
       {"permission"}},
      {"a named device that is not there",
       usb,
       ENOENT,
       missing,
       {"does not exist", "No USB-serial device is connected"},
       {"Name your cable's device"}},
      {"held by another program",
       usb,
       EBUSY,
       Device("/dev/ttyUSB0", 0660, true, true),
       {"COM1 is /dev/ttyUSB0 (named in " + conf + "): another program"},
       {"permission"}},
      {"any other failure",
       plain,
       EIO,
       Device("/dev/ttyS2", 0660, true, true),
       {"COM3 is /dev/ttyS2 (found): Input/output error.\n"},
       {}},
      {"a failure without a reason",
       plain,
       0,
       Device("/dev/ttyS2", 0660, true, true),
       {"COM3 is /dev/ttyS2 (found): cannot be opened.\n"},
       {}},
      {"a number with no device",
       Named(4, "", PortSource::None, ""),
       0,
       missing,
       {"COM4 has no device: no serial device is present for it (\"k58ta ports\" lists what is)",
        "Plug in a USB-serial cable, or name a device for it in "
        "/home/u/.config/k58ta/ports.conf, for example\n    COM4=/dev/serial/by-id/...\n"},
       {"does not exist"}},
  };
  // The parts are searched for as substrings, so wording between them may change freely. A part
  // that ends in a newline also pins the end of its line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list of holders is empty in this table, so the EBUSY row gets the general words "another
    // program". Named holders are covered by ABusyPortNamesTheProgramThatHoldsIt.
    const std::string text = ExplainOpenFailure(c.mapping, c.error, c.facts, {});
    // Streaming the whole text into the failure shows what was said instead of the missing part.
    for (const std::string& part : c.says) EXPECT_NE(text.find(part), std::string::npos) << text;
    for (const std::string& part : c.doesNotSay) {
      EXPECT_EQ(text.find(part), std::string::npos) << text;
    }
    // Holds for one-line and many-line messages alike, so a caller can print the text without
    // adding a line end.
    EXPECT_TRUE(text.ends_with('\n'));
  }
}

TEST(InspectDevice, FindsOwnerGroupAndWhereAStableNameLeads) {
  TempDir dir;
  const std::string link = dir.File("usb-cable-if00-port0");
  // /dev/null serves as the device because it is a character device owned by root that needs no
  // hardware. The link has the shape of a by-id name, and target must give the place it leads to,
  // not the link itself.
  std::filesystem::create_symlink("/dev/null", link);
  const DeviceFacts null = InspectDevice(link);
  EXPECT_TRUE(null.exists);
  EXPECT_TRUE(S_ISCHR(null.mode));
  EXPECT_EQ(null.target, "/dev/null");
  EXPECT_EQ(null.owner, "root");

  // A file of our own is in our own group, which this process has.
  const std::string own = dir.File("own");
  TempDir::Write(own, "");
  const DeviceFacts mine = InspectDevice(own);
  EXPECT_TRUE(mine.exists);
  EXPECT_EQ(mine.group, ::getgrgid(::getegid())->gr_name);
  EXPECT_TRUE(mine.sessionHasGroup);

  // A link whose target is absent counts as no device: existence is judged at the end of the link,
  // as when a cable has been pulled out.
  std::filesystem::create_symlink(dir.File("gone"), dir.File("dangling"));
  EXPECT_FALSE(InspectDevice(dir.File("dangling")).exists);
  // An empty path is what a mapping without a device carries, so it must be accepted here and
  // simply not exist.
  EXPECT_FALSE(InspectDevice("").exists);
}

// A port another program holds names that program, as /proc tells it: the
// one whose lock keeps the port, not another that merely has it open (a pty's
// server does); without a lock, whoever has it open. The general words stay
// where the system tells nothing.
TEST(OpenFailure, ABusyPortNamesTheProgramThatHoldsIt) {
  TempDir dir;
  const std::string device = dir.File("device");
  TempDir::Write(device, "");
  // A child that opens the device (and locks it), then waits to be ended; it
  // ends with the guard, however the test leaves, and writes nothing to the
  // test's output.
  struct Holder {
    // Above zero only while there is a child to end. The value -1 also covers a failed pipe or
    // fork, and End must test for it: kill with -1 would signal every process the user may signal,
    // and with 0 the test's own process group.
    pid_t pid = -1;
    Holder(const std::string& path, bool lock) {
      // The child writes one byte here after it has opened and locked the device. The constructor
      // reads that byte before it returns, so the tests never look for a holder that is not
      // holding yet.
      int ready[2];
      if (::pipe(ready) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
      }
      pid = ::fork();
      if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // The descriptor is not closed in the child. It stays open through pause until SIGKILL
        // ends the process, and the kernel then releases the lock along with it.
        const int fd = ::open(path.c_str(), O_RDONLY);
        // flock conflicts with other locks only, not with mere opens, so the locker does not block
        // although the opener already has the same file open.
        if (lock) ::flock(fd, LOCK_EX);
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
      }
      // Without this side's write end, a child that died early is the pipe's
      // end, not a wait without end.
      ::close(ready[1]);
      char byte = 0;
      if (pid < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
      if (pid > 0) {
        // One byte means the child is ready. A child that ended early closes the last write end,
        // so read returns 0 and the expectation fails.
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
      }
      ::close(ready[0]);
    }
    // A copy would hold the same pid and end it a second time, when the number may already belong
    // to another process.
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() { End(); }
    // Waits for the child after killing it, so that when this returns the process is gone and its
    // files are closed. The check for an empty list of holders further down relies on that.
    void End() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      // Makes a second call do nothing: the test calls End itself and the destructor calls it
      // again.
      pid = -1;
    }
  };
  const PortMapping m = Named(1, device, PortSource::Found, "");
  // Started before the locker, so that the first look finds a device that is open but not locked.
  // In that state the opener itself is the one reported.
  Holder opener(device, false);
  std::vector<DeviceHolder> holders = DeviceHolders(device);
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(holders[0].pid, std::to_string(opener.pid));

  // From here two processes have the device open and one has it locked. The list must shrink to
  // the locker, which proves that a lock outranks an open descriptor.
  Holder locker(device, true);
  holders = DeviceHolders(device);
  ASSERT_EQ(holders.size(), 1u) << "only the lock's holder";
  EXPECT_EQ(holders[0].pid, std::to_string(locker.pid));
  // Taken from the result instead of being spelled out, because the child is a fork of the test
  // binary and its name depends on how that was built.
  const std::string program = holders[0].program;
  EXPECT_FALSE(program.empty());
  // The facts are left empty: for a busy port with a known holder the message needs just the
  // mapping and the holder.
  EXPECT_EQ(ExplainOpenFailure(m, EBUSY, DeviceFacts{}, holders),
            "COM1 is " + device + " (found): " + program + " (process " +
                std::to_string(locker.pid) + ") holds it.\n");
  EXPECT_EQ(ExplainOpenFailure(m, EBUSY, DeviceFacts{}, holders, {}, Language::Japanese),
            "COM1（" + device + "）（検出）は " + program + "（プロセス " +
                std::to_string(locker.pid) + "） が使用中です。\n");
  // No holders are passed in, so this call has to find them itself. It must therefore come before
  // the locker is ended.
  EXPECT_EQ(DiagnoseOpenFailure(m, EBUSY).holders.size(), 1u);
  locker.End();
  opener.End();
  // With both children gone nobody has the device open, and the explanation falls back to the
  // general words although the errno is still EBUSY.
  EXPECT_TRUE(DeviceHolders(device).empty());
  EXPECT_NE(ExplainOpenFailure(m, EBUSY, DeviceFacts{}, DeviceHolders(device))
                .find("another program holds it"),
            std::string::npos);
}

// A port server's port: each reason in words, and which problem the port
// selection shows for it.
TEST(OpenFailure, APortServersPortSaysWhyItDidNotOpen) {
  const PortMapping mapping =
      Named(2, "rfc2217://cabinet-3:7000", PortSource::PortsConf, "/home/u/ports.conf line 4");
  // The opening shared by the rows. The comparison below is against this plus the row's own words,
  // so the tables hold just what differs.
  const std::string subject =
      "COM2 is rfc2217://cabinet-3:7000 (named in /home/u/ports.conf line 4): ";
  // Two rows share EBUSY and differ in the remark: with none the message offers the possible
  // causes, with one it quotes what the server said. Both map to ClientBusy.
  const struct {
    int error;
    const char* said;
    PortProblem problem;
    std::string remark = {};  // what the server said as it closed
  } rows[] = {
      {ENXIO, "the host \"cabinet-3\" is not found.\n", PortProblem::HostNotFound},
      {ECONNREFUSED,
       "connection refused: nothing serves port 7000 on cabinet-3.\n  Is the port server "
       "running, and is 7000 the port in its configuration?\n",
       PortProblem::Refused},
      {ETIMEDOUT, "no answer from the host.\n", PortProblem::HostSilent},
      {EHOSTUNREACH, "the host cannot be reached (No route to host).\n", PortProblem::HostSilent},
      {EPROTONOSUPPORT,
       "the server refused port control (RFC 2217).\n  Turn RFC 2217 on for this port in the "
       "server, or name it tcp://cabinet-3:7000 if the server sends raw bytes at the adapter's "
       "speed.\n",
       PortProblem::NoPortControl},
      {EBUSY,
       "the server closed the connection at once: another client is using the port, or the "
       "server cannot open its serial device.\n",
       PortProblem::ClientBusy},
      {EBUSY, "the server closed the connection at once, saying \"Port already in use\".\n",
       PortProblem::ClientBusy, "Port already in use"},
      {EPROTO,
       "it connected, but the server does not speak RFC 2217 (it agreed on no port control).\n"
       "  If the server sends raw bytes at the adapter's speed, name it tcp://cabinet-3:7000.\n",
       PortProblem::NoRfc2217},
      {ECONNRESET, "Connection reset by peer.\n", PortProblem::Other},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.said);
    // Compared as a whole, unlike the substring checks for local devices, so an extra line of
    // advice fails too. The facts come from InspectDevice on the network address, which must cope
    // with a path that names no file.
    EXPECT_EQ(ExplainOpenFailure(mapping, row.error, InspectDevice(mapping.path), {}, row.remark),
              subject + row.said);
    // Gets the same errno and remark as the explanation, so the words and the problem kind cannot
    // drift apart. The remark has to come back unchanged, and empty when there was none.
    const PortFailure failure = DiagnoseOpenFailure(mapping, row.error, row.remark);
    EXPECT_EQ(failure.problem, row.problem);
    EXPECT_EQ(failure.remark, row.remark);
  }
  // No port follows the host, so the address fails before any connection is made. EINVAL stands
  // for that and must give both the expected form in the text and BadAddress as the problem.
  const PortMapping malformed =
      Named(3, "rfc2217://cabinet-3", PortSource::Environment, "K58TA_COM3");
  EXPECT_EQ(ExplainOpenFailure(malformed, EINVAL, InspectDevice(malformed.path), {}),
            "COM3 is rfc2217://cabinet-3 (named in K58TA_COM3): not a network address: expected "
            ":PORT after the host.\n  Write rfc2217://HOST:PORT or tcp://HOST:PORT (an IPv6 "
            "address in brackets: [::1]).\n");
  EXPECT_EQ(DiagnoseOpenFailure(malformed, EINVAL).problem, PortProblem::BadAddress);
}

}  // namespace
}  // namespace k58
