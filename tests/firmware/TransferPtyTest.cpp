/*
 * Runs the whole firmware transfer against a simulated adapter on a pty and checks both ends: the
 * bytes the adapter took in, and the mode and version it reports afterwards. Each PtyUpdate has
 * its own line and session, so whatever one learns of an earlier one can only have come through
 * the simulator's state file. Connect has to come before Transfer, Version or Received.
 */
#include <gtest/gtest.h>

#include "TransferRig.h"
#include "sim/SimulatedAdapter.h"
#include "startup/IdentifyAdapter.h"
#include "support/SimLine.h"

namespace k58 {
namespace {

// The simulated adapter on a pty; the link's waits fast-forwarded.
struct PtyUpdate {
  bool Connect(const sim::SimConfig& config) { return line.Connect(config); }
  bool Transfer(const std::string& path) {
    return RunFirmwareTransfer(line.session, messages, path, view);
  }
  // What "ATI3" reports now, as start-up would judge it.
  std::string Version() {
    std::string text;
    line.session.link.QueryCommand("ATI3", text);
    return text;
  }
  std::string Received() {
    std::string bytes;
    line.server->WithAdapter([&](sim::SimulatedAdapter& a) { bytes = a.DownloadedBytes(); });
    return bytes;
  }

  SimLineWith<FastForwardClock> line;
  RecordingMessages messages;
  RecordingView view;
};

// Block k of 512 bytes starts with the value k % 256, since 512 * 31 is a multiple of 256.
// Neighbouring blocks therefore differ, and a lost, doubled or swapped one shows in the
// comparison.
std::string Image(std::size_t size) {
  std::string image;
  for (std::size_t i = 0; i < size; ++i) image += static_cast<char>((i * 31 + i / 512) % 256);
  return image;
}

TEST(FirmwareTransferOverPty, AdapterReceivesTheFileByteForByteAndRunsTheNewVersion) {
  TempDir dir;
  const std::string path = dir.File("K58V160.BIN");
  const std::string image = Image(64 * 1024 + 37);
  TempDir::Write(path, image);
  PtyUpdate pty;
  sim::SimConfig config;
  config.version = "1.40";
  config.updatedVersion = "1.60";
  ASSERT_TRUE(pty.Connect(config));
  ASSERT_TRUE(pty.Transfer(path));
  EXPECT_EQ(pty.Received(), image);
  // 65573 bytes make 128 full blocks and one of 37, each announced once.
  EXPECT_EQ(pty.view.percents.size(), 129u);
  EXPECT_EQ(pty.line.session.AdapterMode, kNormal);
  EXPECT_NE(pty.Version().find("ROM Version V1.60"), std::string::npos);
  EXPECT_EQ(pty.line.server->Transcript().front(), "AT&#K58");
}

// A refused image leaves the adapter unfinished, and so the next start finds
// it; an update from there brings it back to normal.
TEST(FirmwareTransferOverPty, FailedUpdateLeavesTheAdapterUnfinishedUntilTheNextOneSucceeds) {
  TempDir dir;
  const std::string path = dir.File("fw.bin");
  TempDir::Write(path, Image(3000));
  sim::SimConfig config;
  config.stateFile = dir.File("adapter.state");
  {
    PtyUpdate failing;
    // Only this copy refuses the download; config stays as it was for the later connections, which
    // share its state file.
    sim::SimConfig refusing = config;
    refusing.failDownload = true;
    ASSERT_TRUE(failing.Connect(refusing));
    EXPECT_FALSE(failing.Transfer(path));
    EXPECT_EQ(failing.line.session.AdapterMode, kUpdateIncomplete);
    EXPECT_TRUE(failing.messages.shown.empty());
  }
  {
    PtyUpdate restarted;
    ASSERT_TRUE(restarted.Connect(config));
    ASSERT_TRUE(IdentifyAdapter(restarted.line.session));
    EXPECT_EQ(restarted.line.session.AdapterMode, kUpdateIncomplete);
    ASSERT_TRUE(restarted.Transfer(path));
  }
  PtyUpdate again;
  ASSERT_TRUE(again.Connect(config));
  // A new session has to learn the mode from the adapter, so kNormal here does not come from the
  // session that ran the update.
  ASSERT_TRUE(IdentifyAdapter(again.line.session));
  EXPECT_EQ(again.line.session.AdapterMode, kNormal);
  EXPECT_NE(again.Version().find("ROM Version V1.60"), std::string::npos);
}

}  // namespace
}  // namespace k58
