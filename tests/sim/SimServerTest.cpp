/*
 * Runs the simulated adapter behind a pseudo-terminal and talks to it from the other end with
 * plain termios, poll and read calls. SlaveLine opens the path the server gives out, sets a speed,
 * writes bytes and collects the reply against a deadline. The server works alongside the test, so
 * replies are waited for and never assumed to be there. A server must have started before its
 * SlavePath is opened.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "sim/SimServer.h"
#include "sim/SimulatedAdapter.h"

namespace k58::sim {
namespace {

using Clock = std::chrono::steady_clock;

// The utility's end of the line, reduced to what these tests need.
class SlaveLine {
 public:
  // O_NOCTTY keeps the pty from becoming the test's controlling terminal. O_NONBLOCK keeps a read
  // from waiting past the deadline that ReadUntil holds.
  explicit SlaveLine(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
  ~SlaveLine() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool IsOpen() const { return fd_ >= 0; }

  // A pty has no real line rate, so the speed is only a setting that the server compares with its
  // own. Raw mode turns off the terminal's own echo and its CR and LF translation, which would
  // otherwise alter the bytes the tests compare exactly.
  void SetSpeed(speed_t speed) {
    termios tio{};
    ASSERT_EQ(::tcgetattr(fd_, &tio), 0);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    ASSERT_EQ(::tcsetattr(fd_, TCSANOW, &tio), 0);
  }

  // The line is non-blocking, so a write may take only part of the bytes; that counts as a failure
  // here.
  void Write(const std::string& bytes) {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Collects bytes until `ending` arrives or the time is up; reports how the
  // wait ended through `failed` (a read error or hang-up).
  std::string ReadUntil(const std::string& ending, int limitMs, bool* failed = nullptr) {
    std::string got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    // An empty ending never matches, so the loop runs for the whole time limit. This is how the
    // tests check for silence.
    while (!(ending.size() && got.ends_with(ending))) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd pfd{fd_, POLLIN, 0};
      // Both a timeout and an interrupted poll return to the top, where the time left is worked
      // out again.
      if (::poll(&pfd, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[512];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        got.append(buffer, static_cast<std::size_t>(n));
      } else if ((n < 0 && errno != EAGAIN) || (pfd.revents & (POLLHUP | POLLERR))) {
        // The flag is only ever set to true, so the caller must start it as false. A timeout
        // leaves it alone.
        if (failed) *failed = true;
        break;
      }
    }
    return got;
  }

 private:
  int fd_;
};

SimConfig At(int baud) {
  SimConfig config;
  config.baud = baud;
  return config;
}

TEST(SimServer, AnswersOnlyAtItsSpeed) {
  SimServer server(At(115200));
  ASSERT_TRUE(server.Start()) << server.LastError();
  SlaveLine line(server.SlavePath());
  ASSERT_TRUE(line.IsOpen());

  line.SetSpeed(B230400);
  line.Write("ATI3\r");
  // Nothing comes back at the wrong speed; a short look suffices, since a
  // right-speed answer takes milliseconds.
  EXPECT_EQ(line.ReadUntil("", 300), "");

  line.SetSpeed(B115200);
  line.Write("ATI3\r");
  EXPECT_EQ(line.ReadUntil("OK\r\n", 5000), "ATI3\r\r\nATI3 = ROM Version V1.60\r\n\r\nOK\r\n");
  // ATI3 was written twice but is recorded once: the line sent at the wrong speed never became a
  // command.
  EXPECT_EQ(server.Transcript(), std::vector<std::string>{"ATI3"});

  // A speed change while serving, as a speed scan needs.
  SimConfig digits = At(9600);
  // The test's end still runs at 115200 after this, so the first AT$S goes unanswered until the
  // line follows to 9600.
  digits.verboseCodes = false;
  server.Reconfigure(digits);
  line.Write("AT$S\r");
  EXPECT_EQ(line.ReadUntil("", 300), "");
  line.SetSpeed(B9600);
  line.Write("AT$S\r");
  EXPECT_EQ(line.ReadUntil("0\r", 5000), "AT$S\r0\r");
}

TEST(SimServer, VanishedAdapterMakesTheLineFail) {
  SimServer server(SimConfig{});
  ASSERT_TRUE(server.Start()) << server.LastError();
  SlaveLine line(server.SlavePath());
  ASSERT_TRUE(line.IsOpen());
  line.SetSpeed(B230400);
  server.Vanish();
  bool failed = false;
  line.ReadUntil("OK\r\n", 5000, &failed);
  EXPECT_TRUE(failed);
}

TEST(SimServer, DownloadIsConfirmedAfterTheLineGoesQuiet) {
  SimConfig config;
  config.echo = false;
  config.downloadQuietMs = 100;
  config.transcriptFile =
      (std::filesystem::temp_directory_path() / ("k58simtranscript_" + std::to_string(::getpid())))
          .string();
  std::filesystem::remove(config.transcriptFile);
  SimServer server(config);
  ASSERT_TRUE(server.Start()) << server.LastError();
  SlaveLine line(server.SlavePath());
  line.SetSpeed(B230400);

  line.Write("AT&#K58\r");
  EXPECT_EQ(line.ReadUntil("OK\r\n", 5000), "\r\nOK\r\n");
  std::string image;
  // The values run from 0 to 250 and start again: 1100 bytes are four rounds (1004) and 96 more.
  // NUL and CR are among them, and a lost block of 512 bytes would shift the pattern and show up
  // in the comparison.
  for (int i = 0; i < 1100; ++i) image += static_cast<char>(i % 251);
  // In one write: a test descheduled between blocks for longer than the
  // quiet time would see the download confirmed half-way.
  line.Write(image);
  EXPECT_EQ(line.ReadUntil("OK\r\n", 5000), "\r\nOK\r\n");

  std::string received;
  server.WithAdapter([&](SimulatedAdapter& adapter) { received = adapter.DownloadedBytes(); });
  EXPECT_EQ(received, image);
  std::ifstream transcript(config.transcriptFile);
  std::string first;
  std::getline(transcript, first);
  EXPECT_EQ(first, "AT&#K58");
  std::filesystem::remove(config.transcriptFile);
}

TEST(SimServer, SlowAdapterSpacesItsBytes) {
  SimConfig config;
  config.echo = false;
  config.faults = {{"*", Fault::Action::Slow, 0, "", 20}};
  SimServer server(config);
  ASSERT_TRUE(server.Start()) << server.LastError();
  SlaveLine line(server.SlavePath());
  line.SetSpeed(B230400);
  const auto start = Clock::now();
  line.Write("AT$S\r");
  EXPECT_EQ(line.ReadUntil("OK\r\n", 5000), "\r\nOK\r\n");
  // The answer has 6 bytes at 20 ms each, so at least 120 ms must pass. There is no tight upper
  // bound, since a busy machine may take longer.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(6 * 20));
}

}  // namespace
}  // namespace k58::sim
