// The trace a user sends when something goes wrong: every line both ways
// with the time of day, events in between, nothing written by default.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "link/AtLink.h"
#include "link/EventPump.h"
#include "link/LineTrace.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

// Checks the text file that a LineTrace writes while a SerialPort and an AtLink talk to a scripted
// device. The port reports to the trace as its observer, so tests drive the port or link, close
// the trace and then read the file back line by line. Port and trace share one virtual clock,
// which makes the time stamps exact and lets time-outs pass without real waiting.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class LineTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ::open yields -1, which Open refuses, so this one assertion covers both steps.
    ASSERT_TRUE(trace.Open(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), "k58ta"));
    port.SetObserver(&trace);
    link.EchoOn = true;
    link.VerboseCodes = true;
  }
  void TearDown() override { std::filesystem::remove(path); }

  // The process id keeps test processes running side by side off each other's file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("k58trace_" + std::to_string(::getpid()) + ".txt"))
          .string();
  VirtualClock clock{10 * 3600 + 4 * 60 + 1.0};  // 10:04:01.000
  ScriptedDevice device{clock};
  NoEventPump events;
  SerialPort port{device, clock, events};
  AtLink link{port};
  LineTrace trace{clock};
};

// The start is dated by the clock that stamps the records.
TEST_F(LineTraceTest, TheStartIsDatedByTheClockOfTheRecords) {
  trace.Close();
  EXPECT_EQ(Lines(path).at(0),
            "# k58ta trace, started 2025-03-01 10:04:01; > sent, < received, ! event");
}

TEST_F(LineTraceTest, RecordsLinesBothWaysWithTheirTimesAndTheEventsBetween) {
  device.responder = [](const std::string& line) {
    // The echo with its own CR, then the worded result, matching the EchoOn and VerboseCodes set
    // in SetUp.
    return line == "AT$S" ? std::string("AT$S\r\r\nOK\r\n") : std::string();
  };
  ASSERT_TRUE(port.OpenDevice("/dev/ttyUSB0"));
  ASSERT_TRUE(port.SetPortSpeed(230400));
  ASSERT_TRUE(link.SendCommand("AT$S"));
  EXPECT_FALSE(link.SendCommand("AT<1"));  // never answered
  ASSERT_TRUE(port.WriteBlock(std::string(512, '\xff')));
  // WriteLine sends byte by byte, so A and T go out, the third write falls short, and the record
  // shows just AT.
  device.AcceptBytes = 2;
  EXPECT_FALSE(port.WriteLine("AT$A8=1\r"));
  port.ClosePort();
  trace.Close();

  const std::vector<std::string> lines = Lines(path);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_TRUE(lines[0].starts_with("# k58ta trace, started ")) << lines[0];
  EXPECT_EQ(lines[1], "10:04:01.000 ! opened /dev/ttyUSB0");
  EXPECT_EQ(lines[2], "10:04:01.000 ! speed 230400 bit/s");
  // The 50 ms pause before each write moves the stamp from .000 to .050, and the next command's to
  // .100.
  EXPECT_EQ(lines[3], "10:04:01.050 > AT$S<CR>");
  EXPECT_EQ(lines[4], "10:04:01.050 < AT$S<CR><CR><LF>OK<CR><LF>");
  // A literal < is escaped because it also opens names such as <CR>.
  EXPECT_EQ(lines[5], "10:04:01.100 > AT<x3C>1<CR>");
  EXPECT_TRUE(lines[6].ends_with(" ! silent for over 10 s")) << lines[6];
  EXPECT_TRUE(lines[7].ends_with(" ! sent a block of 512 bytes")) << lines[7];
  EXPECT_TRUE(lines[8].ends_with(" > AT [write failed]")) << lines[8];
  EXPECT_TRUE(lines[9].ends_with(" ! closed")) << lines[9];
}

TEST_F(LineTraceTest, ControlBytesAndNonAsciiAreWrittenSoEachRecordStaysOneLine) {
  // The explicit length of 13 carries the string past its embedded zero byte.
  EXPECT_EQ(LineTrace::Escaped(std::string("a\r\nb\0c\x1b[2J\x82\xa0<", 13)),
            "a<CR><LF>b<x00>c<x1B>[2J<x82><xA0><x3C>");
}

TEST(LineTraceFile, ADescriptorThatCannotServeIsRefused) {
  VirtualClock clock;
  LineTrace trace(clock);
  EXPECT_FALSE(trace.Open(-1, "k58ta"));
}

}  // namespace
}  // namespace k58
