#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/OpenFailure.h"
#include "platform/TermiosDevice.h"
#include "startup/TempDir.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

using Steady = std::chrono::steady_clock;

// The steady clock does not jump when the system time is set, so the time limits below hold.
double SecondsSince(Steady::time_point t) {
  return std::chrono::duration<double>(Steady::now() - t).count();
}

// The far end of the line: the master side of a pty that the test drives.
class PtyTest : public ::testing::Test {
 protected:
  // The slave can be opened only once it is granted and unlocked, hence the order. ptsname returns
  // a buffer that a later call may overwrite, so the name is copied into a string. A fatal failure
  // here keeps the test body from running.
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slavePath = ptsname(master);
    ASSERT_TRUE(device.Open(slavePath));
    ASSERT_TRUE(device.Prepare());
  }
  // Also runs after a SetUp that failed halfway, or a test that closed the master itself; in both
  // cases -1 means there is nothing to close.
  void TearDown() override {
    device.Close();
    if (master >= 0) close(master);
  }

  // A short write counts as a failure. The fatal assertion leaves only this helper, not the test
  // that called it.
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Collects until the line has been quiet for 200 ms. The wait starts anew after each chunk, so
  // output may arrive in several parts, and every call that ends in silence costs that long.
  std::string Receive() {
    std::string got;
    char buf[256];
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, 200) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, n);
    }
    return got;
  }
  // Reads until the expected count arrived or a second passed.
  std::string ReadAll(std::size_t expected) {
    // On a timeout or a failed read the caller gets what had arrived, so its comparison shows how
    // far the data came.
    std::string got;
    char c = 0;
    const auto start = Steady::now();
    while (got.size() < expected && SecondsSince(start) < 1.0) {
      const auto r = device.ReadNow(c);
      if (r == SerialDevice::ReadResult::Byte) {
        got += c;
      } else if (r == SerialDevice::ReadResult::Failed) {
        break;
      } else {
        device.WaitReadable(100);
      }
    }
    return got;
  }

  int master = -1;
  std::string slavePath;
  TermiosDevice device;
};

TEST_F(PtyTest, ASecondOpenerIsRefusedUntilTheFirstCloses) {
  TermiosDevice second;
  EXPECT_FALSE(second.Open(slavePath));
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(second.LastOpenError(), EBUSY);
  // Closing must give up the claim on the line as well as the descriptor, or the next open would
  // still report EBUSY. The success then clears that old error to 0.
  device.Close();
  EXPECT_TRUE(second.Open(slavePath));
  EXPECT_EQ(second.LastOpenError(), 0);
}

// /dev/serial/by-id/ names are links to the real device; the lock is the
// device's, whichever name opened it.
TEST_F(PtyTest, AStableNameLinkingToTheLineOpensItAndSharesItsLock) {
  TempDir dir;
  const std::string link = dir.File("usb-cable-if00-port0");
  std::filesystem::create_symlink(slavePath, link);
  TermiosDevice second;
  EXPECT_FALSE(second.Open(link));
  EXPECT_EQ(second.LastOpenError(), EBUSY);
  device.Close();
  ASSERT_TRUE(second.Open(link));
  EXPECT_TRUE(second.Prepare());
  // The roles are now swapped: the claim was made through the link, and the real name is refused.
  EXPECT_FALSE(device.Open(slavePath));
  // No line end is sent. A terminal in its usual line mode would hold these two bytes back, so the
  // read below relies on Prepare having set raw mode.
  Send("OK");
  char c = 0;
  second.WaitReadable(1000);
  EXPECT_EQ(second.ReadNow(c), SerialDevice::ReadResult::Byte);
  EXPECT_EQ(c, 'O');
}

// What a user outside the device's group is told. Root may open anything, so
// there the open runs in a child that has become "nobody"; any other user
// simply gets a device without permissions.
TEST(TermiosDevice, APermissionDeniedIsExplainedWithTheGroupThatMayUseTheDevice) {
  const bool root = ::geteuid() == 0;
  const group* dialout = ::getgrnam("dialout");
  if (root && dialout == nullptr) {
    GTEST_SKIP() << "no group dialout";
  }
  TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const std::string path = dir.File("ttyUSB0");
  TempDir::Write(path, "");
  if (root) {
    ASSERT_EQ(::chown(path.c_str(), 0, dialout->gr_gid), 0);
  }
  ASSERT_EQ(::chmod(path.c_str(), root ? 0660 : 0), 0);

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(3);
    }
    TermiosDevice device;
    const bool opened = device.Open(path);
    PortMapping mapping;
    mapping.number = 1;
    mapping.path = path;
    mapping.source = PortSource::Environment;
    mapping.origin = "K58TA_COM1";
    const std::string report =
        (opened ? std::string("opened\n") : std::to_string(device.LastOpenError()) + "\n") +
        ExplainOpenFailure(mapping, device.LastOpenError(), InspectDevice(path), {});
    const bool sent =
        ::write(out[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(sent ? 0 : 4);
  }
  ::close(out[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  EXPECT_EQ(report.substr(0, report.find('\n')), std::to_string(EACCES));
  EXPECT_NE(report.find("COM1 is " + path + " (named in K58TA_COM1): permission denied."),
            std::string::npos)
      << report;
  if (root) {
    EXPECT_NE(report.find(path + " (-rw-rw----)"), std::string::npos) << report;
    EXPECT_NE(report.find("belongs to group \"dialout\""), std::string::npos) << report;
    EXPECT_NE(report.find("sudo usermod -aG dialout $USER"), std::string::npos) << report;
  }
}

TEST(TermiosDevice, RefusesWhatIsNoSerialLine) {
  TermiosDevice device;
  EXPECT_FALSE(device.Open("/nonexistent/ttyS0"));
  EXPECT_EQ(device.LastOpenError(), ENOENT);
  // An array rather than a pointer to a literal, because mkstemp writes the final name into it.
  char path[] = "/tmp/k58-not-a-tty-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // Either step may turn a plain file away. What must not happen is that both accept it.
  if (device.Open(path)) {
    EXPECT_FALSE(device.Prepare());
  }
  device.Close();
  unlink(path);
}

TEST_F(PtyTest, SetsRawEightBitFramingAndTheSpeed) {
  ASSERT_TRUE(device.SetSpeed(57600));
  termios t{};
  // The master shows the slave's settings.
  ASSERT_EQ(tcgetattr(master, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B57600));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  // A rate outside the standard ones is refused, not rounded to a near one.
  EXPECT_FALSE(device.SetSpeed(12345));
}

TEST_F(PtyTest, CarriesEveryByteUnchangedBothWays) {
  std::string all;
  // The range takes in the bytes a terminal would act on if it were not raw, such as 3
  // (interrupt), 13 (carriage return) and 17 and 19 (flow control).
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  Send(all);
  EXPECT_EQ(ReadAll(all.size()), all);
  std::size_t written = 0;
  ASSERT_TRUE(device.Write(all.data(), all.size(), written));
  EXPECT_EQ(written, all.size());
  EXPECT_EQ(Receive(), all);
}

TEST_F(PtyTest, PurgeDropsWhatArrivedAndPendingReportsIt) {
  EXPECT_FALSE(device.ReceivePending());
  Send("stale\r");
  // Waits for the bytes to arrive first; a purge that ran before them would drop nothing.
  device.WaitReadable(1000);
  EXPECT_TRUE(device.ReceivePending());
  device.PurgeReceive();
  EXPECT_FALSE(device.ReceivePending());
  char c = 0;
  EXPECT_EQ(device.ReadNow(c), SerialDevice::ReadResult::Nothing);
}

TEST_F(PtyTest, ASilentLineSleepsForTheWholeWait) {
  const auto start = Steady::now();
  device.WaitReadable(300);
  // Only a lower bound, 20 ms under the wait asked for: a busy machine may wake the test late, but
  // a wait that returns early is wrong.
  EXPECT_GE(SecondsSince(start), 0.28);
  char c = 0;
  EXPECT_EQ(device.ReadNow(c), SerialDevice::ReadResult::Nothing);
}

TEST_F(PtyTest, AHungUpLineFailsReadsAndWritesAtOnce) {
  Send("AT");
  close(master);  // the cable is pulled
  // Keeps TearDown from closing this number again, when it might already belong to another file.
  master = -1;
  const auto start = Steady::now();
  char c = 0;
  SerialDevice::ReadResult r = SerialDevice::ReadResult::Nothing;
  // The bytes sent before the hang-up may still be read first, so the failure need not be the
  // first result. Ten rounds keep the loop finite.
  for (int i = 0; i < 10 && r != SerialDevice::ReadResult::Failed; ++i) {
    device.WaitReadable(1000);
    r = device.ReadNow(c);
  }
  EXPECT_EQ(r, SerialDevice::ReadResult::Failed);
  std::size_t written = 0;
  EXPECT_FALSE(device.Write("AT\r", 3, written));
  EXPECT_LT(SecondsSince(start), 0.5);  // no wait ran its full length
}

// A line the far end does not take (a full pty here, CTS low on a UART)
// fails when its time is up, as held, not as a vanished line. (That what a
// UART still queued is dropped shows on the kernel's own drivers, in the
// test machine: a pty keeps what its master side already buffered.)
TEST_F(PtyTest, AWriteHeldBackFailsAsHeldWhenItsTimeIsUp) {
  // On the virtual clock the time-out shows to the millisecond.
  device.Close();
  VirtualClock clock;
  TermiosDevice line(clock);
  ASSERT_TRUE(line.Open(slavePath));
  ASSERT_TRUE(line.Prepare());
  ASSERT_TRUE(line.SetWriteTimeouts(0, 200));
  const std::string big(4 * 1024 * 1024, 'x');  // far more than the pty buffers
  std::size_t written = 0;
  const double start = clock.Elapsed();
  EXPECT_FALSE(line.Write(big.data(), big.size(), written));
  const double took = clock.Elapsed() - start;
  EXPECT_TRUE(line.OutputHeld());
  EXPECT_FALSE(line.Vanished());
  EXPECT_LT(written, big.size());
  EXPECT_GE(took, 0.2);
  EXPECT_LT(took, 0.25);
  // The line is usable again, and a write that goes out is not held.
  Receive();
  EXPECT_TRUE(line.Write("AT\r", 3, written));
  EXPECT_FALSE(line.OutputHeld());
  EXPECT_TRUE(Receive().ends_with("AT\r"));
}

}  // namespace
}  // namespace k58
