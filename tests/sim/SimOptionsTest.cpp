/*
 * Turns simulator command lines into options and checks the result, then checks the symlink that
 * stands for the adapter's line. Each parse starts from fresh options and an empty error string,
 * so nothing carries over from one row to the next. The link test is the opposite: one ordered
 * sequence on a real directory, where each step relies on what the one before it left at the path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sim/SimLink.h"
#include "sim/SimOptions.h"

namespace k58::sim {
namespace {

TEST(SimOptions, CommandLineBecomesConfiguration) {
  SimOptions options;
  std::string error;
  ASSERT_TRUE(ParseSimOptions(
      {"--link",           "/tmp/com1", "--version",        "1.20",   "--baud",   "57600",
       "--echo",           "off",       "--codes",          "digit",  "--state",  "s.txt",
       "--transcript",     "t.txt",     "--error",          "AT$S@2", "--silent", "AT$A*",
       "--slow",           "30",        "--download-noise", "--mute", "AT&#K58",  "--download-fail",
       "--download-resets", "--calls", "25"},
      options, error))
      << error;
  const SimConfig& c = options.config;
  EXPECT_EQ(c.callYen, 25);
  EXPECT_EQ(options.linkPath, "/tmp/com1");
  EXPECT_EQ(c.version, "1.20");
  EXPECT_EQ(c.baud, 57600);
  EXPECT_FALSE(c.echo);
  EXPECT_FALSE(c.verboseCodes);
  EXPECT_EQ(c.stateFile, "s.txt");
  EXPECT_EQ(c.transcriptFile, "t.txt");
  EXPECT_TRUE(c.byteDuringDownload);
  EXPECT_TRUE(c.failDownload);
  EXPECT_TRUE(c.resetOnUpdate);
  // Faults keep the order of their options: --error, --silent, --slow, --mute.
  ASSERT_EQ(c.faults.size(), 4u);
  EXPECT_EQ(c.faults[0].command, "AT$S");
  EXPECT_EQ(c.faults[0].action, Fault::Action::Error);
  // "AT$S@2" is split at the @ into the command AT$S and the count 2. Without a suffix the count
  // is 0, as for "AT$A*", whose star stays part of the command.
  EXPECT_EQ(c.faults[0].nth, 2);
  EXPECT_EQ(c.faults[1].command, "AT$A*");
  EXPECT_EQ(c.faults[1].action, Fault::Action::Silence);
  EXPECT_EQ(c.faults[1].nth, 0);
  EXPECT_EQ(c.faults[2].action, Fault::Action::Slow);
  EXPECT_EQ(c.faults[2].delayMs, 30);
  EXPECT_EQ(c.faults[3].action, Fault::Action::Mute);
  EXPECT_EQ(c.faults[3].command, "AT&#K58");
}

TEST(SimOptions, BadInputIsRefusedWithAMessage) {
  // Most rows carry a complete --link first, so that the word after it is the only possible reason
  // for the refusal. "AT$S@0" is bad because counts start at 1, and "@2" because no command is
  // left before the @.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--version", "1.40"},
      {"--link"},
      {"--link", "x", "--baud", "12345"},
      {"--link", "x", "--baud", "fast"},
      {"--link", "x", "--echo", "maybe"},
      {"--link", "x", "--codes", "numeric"},
      {"--link", "x", "--error", "AT$S@0"},
      {"--link", "x", "--error", "@2"},
      {"--link", "x", "--slow", "-5"},
      {"--link", "x", "--frobnicate", "1"},
      {"stray"},
  };
  for (const auto& args : cases) {
    SimOptions options;
    std::string error;
    EXPECT_FALSE(ParseSimOptions(args, options, error)) << ::testing::PrintToString(args);
    EXPECT_FALSE(error.empty());
  }
}

TEST(SimOptions, MessagesNameTheOptionAndTheValue) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "--link PATH is required"},
      {{"--link"}, "--link needs a value"},
      {{"--link", "x", "--baud", "12345"}, "bad value for --baud: 12345"},
      {{"--link", "x", "--error", "AT$S@0"}, "bad value for --error: AT$S@0"},
      {{"--link", "x", "--frobnicate", "1"}, "unknown option: --frobnicate"},
      {{"--link", "x", "stray"}, "unknown argument: stray"},
  };
  for (const auto& [args, message] : cases) {
    SimOptions options;
    std::string error;
    EXPECT_FALSE(ParseSimOptions(args, options, error));
    EXPECT_EQ(error, message);
  }
}

TEST(SimLink, ReplacesOnlySymlinksAndRemovesOnlyItsOwn) {
  // The process id keeps test runs at the same time out of each other's directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("k58simlink_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string link = (dir / "com1").string();
  std::string error;

  // An ordinary file at the path must survive, so the call fails. It is deleted below only to make
  // room for the symlink step.
  std::ofstream(link) << "keep me";
  EXPECT_FALSE(MakeSlaveLink(link, "/dev/pts/99", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  std::filesystem::remove(link);

  // The targets need not exist: is_symlink and read_symlink look at the link itself and do not
  // follow it.
  std::filesystem::create_symlink("/dev/pts/98", link);
  ASSERT_TRUE(MakeSlaveLink(link, "/dev/pts/99", error)) << error;
  EXPECT_EQ(std::filesystem::read_symlink(link), "/dev/pts/99");

  RemoveSlaveLink(link, "/dev/pts/97");  // someone else's link now: left alone
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  RemoveSlaveLink(link, "/dev/pts/99");
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace k58::sim
