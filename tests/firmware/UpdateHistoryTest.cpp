#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../startup/TempDir.h"
#include "firmware/Sha256.h"
#include "firmware/UpdateHistory.h"

namespace k58 {
namespace {

// FIPS 180-4's examples, and lengths either side of the padding's block edge.
TEST(Sha256, GivesTheStandardDigests) {
  const struct {
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  for (const auto& c : cases) EXPECT_EQ(Sha256Hex(c.bytes), c.digest) << c.bytes.size();
}

UpdateRecord Record(const std::string& device, const std::string& result) {
  UpdateRecord r;
  r.date = "2025-01-02T03:04:05+09:00";
  r.adapter.device = device;
  r.file = "/srv/FW.BIN";
  r.sha256 = Sha256Hex("x");
  r.before = "1.40";
  r.result = result;
  r.transferred = 512;
  r.backup = "/state/k58ta/backups/k58ta-x.json";
  return r;
}

// Appended, read back oldest first; what is no record is left out and
// counted, and the last of an adapter is found by its key.
TEST(UpdateHistory, KeepsEachRecordAndSkipsWhatIsNoRecord) {
  TempDir dir;
  const UpdateHistory history(UpdateHistory::BesideBackups(dir.File("k58ta/backups")));
  EXPECT_EQ(history.Path(), dir.File("k58ta/updates.jsonl"));
  std::string error;
  ASSERT_TRUE(history.Append(Record("/dev/ttyUSB0", "refused"), error)) << error;
  // Lines that are no record, the last cut short without its line end.
  std::ofstream(history.Path(), std::ios::app) << "{\"date\": \"yesterday\"}\n{\"date";
  ASSERT_TRUE(history.Append(Record("/dev/ttyUSB1", "ok"), error)) << error;
  ASSERT_TRUE(history.Append(Record("/dev/ttyUSB0", "ok"), error)) << error;
  struct stat info {};
  ASSERT_EQ(::stat(history.Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::vector<UpdateRecord> records;
  std::size_t skipped = 0;
  ASSERT_TRUE(history.Read(records, error, &skipped));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(skipped, 2u);
  EXPECT_EQ(records[0].result, "refused");
  EXPECT_EQ(records[0].sha256, Sha256Hex("x"));
  EXPECT_EQ(records[0].after, "");
  EXPECT_EQ(records[0].backup, "/state/k58ta/backups/k58ta-x.json");
  EXPECT_EQ(records[1].adapter.device, "/dev/ttyUSB1");
  ASSERT_TRUE(history.LastOf("ttyUSB1"));
  EXPECT_EQ(history.LastOf("ttyUSB1")->adapter.device, "/dev/ttyUSB1");
  ASSERT_TRUE(history.LastOf("ttyUSB0"));
  EXPECT_EQ(history.LastOf("ttyUSB0")->result, "ok");  // the newer of its two
  EXPECT_FALSE(history.LastOf("ttyUSB9"));
}

// A link or a FIFO planted under the name is never written through or
// waited on; a missing history is an empty one.
TEST(UpdateHistory, RefusesWhatIsNoRegularFileUnderItsName) {
  TempDir dir;
  const UpdateHistory history(dir.File("k58ta"));
  std::vector<UpdateRecord> records;
  std::string error;
  EXPECT_TRUE(history.Read(records, error));
  EXPECT_TRUE(records.empty());
  std::filesystem::create_directories(dir.File("k58ta"));
  const std::string elsewhere = dir.File("elsewhere");
  std::filesystem::create_symlink(elsewhere, history.Path());
  EXPECT_FALSE(history.Append(Record("/dev/ttyUSB0", "ok"), error));
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
  std::filesystem::remove(history.Path());
  ASSERT_EQ(::mkfifo(history.Path().c_str(), 0600), 0);
  EXPECT_FALSE(history.Append(Record("/dev/ttyUSB0", "ok"), error));
  EXPECT_FALSE(history.Read(records, error));
}

}  // namespace
}  // namespace k58
