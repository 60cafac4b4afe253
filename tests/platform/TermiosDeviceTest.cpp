#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/TermiosDevice.h"

namespace k58 {
namespace {

using Steady = std::chrono::steady_clock;

double SecondsSince(Steady::time_point t) {
  return std::chrono::duration<double>(Steady::now() - t).count();
}

// The far end of the line: the master side of a pty that the test drives.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slavePath = ptsname(master);
    ASSERT_TRUE(device.Open(slavePath));
    ASSERT_TRUE(device.Prepare());
  }
  void TearDown() override {
    device.Close();
    if (master >= 0) close(master);
  }

  void Send(const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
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
  device.Close();
  EXPECT_TRUE(second.Open(slavePath));
}

TEST(TermiosDevice, RefusesWhatIsNoSerialLine) {
  TermiosDevice device;
  EXPECT_FALSE(device.Open("/nonexistent/ttyS0"));
  char path[] = "/tmp/k58-not-a-tty-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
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
  EXPECT_FALSE(device.SetSpeed(12345));
}

TEST_F(PtyTest, CarriesEveryByteUnchangedBothWays) {
  std::string all;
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
  EXPECT_GE(SecondsSince(start), 0.28);
  char c = 0;
  EXPECT_EQ(device.ReadNow(c), SerialDevice::ReadResult::Nothing);
}

TEST_F(PtyTest, AHungUpLineFailsReadsAndWritesAtOnce) {
  Send("AT");
  close(master);  // the cable is pulled
  master = -1;
  const auto start = Steady::now();
  char c = 0;
  SerialDevice::ReadResult r = SerialDevice::ReadResult::Nothing;
  for (int i = 0; i < 10 && r != SerialDevice::ReadResult::Failed; ++i) {
    device.WaitReadable(1000);
    r = device.ReadNow(c);
  }
  EXPECT_EQ(r, SerialDevice::ReadResult::Failed);
  std::size_t written = 0;
  EXPECT_FALSE(device.Write("AT\r", 3, written));
  EXPECT_LT(SecondsSince(start), 0.5);  // no wait ran its full length
}

TEST_F(PtyTest, AWriteHeldBackEndsWithAShortCountWhenItsTimeIsUp) {
  ASSERT_TRUE(device.SetWriteTimeouts(0, 200));
  const std::string big(4 * 1024 * 1024, 'x');  // far more than the pty buffers
  std::size_t written = 0;
  const auto start = Steady::now();
  EXPECT_TRUE(device.Write(big.data(), big.size(), written));
  const double took = SecondsSince(start);
  EXPECT_LT(written, big.size());
  EXPECT_GT(written, 0u);
  EXPECT_GE(took, 0.19);
  EXPECT_LT(took, 2.0);
}

}  // namespace
}  // namespace k58
