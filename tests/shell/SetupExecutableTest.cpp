// k58ta-setup as the desktop's menu entry starts it, and as a terminal does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../startup/TempDir.h"

namespace {

namespace fs = std::filesystem;
using k58::TempDir;

// Every file below a folder, by its path from there.
std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), folder).string());
  }
  return files;
}

class SetupExecutable : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary = std::getenv("K58TA_SETUP_BINARY");
    binary_ = fs::absolute(binary ? binary : K58TA_SETUP_BINARY).string();
    std::string pattern = (fs::temp_directory_path() / "k58setup-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    for (const char* sub : {"home", "work", "cache", "config", "runtime"})
      fs::create_directories(dir_ / sub);
    fs::permissions(dir_ / "runtime", fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts the program in `cwd` with a home of its own and the demo's
  // simulated adapters, waits until `written` appears (the search has stopped
  // on a port), then ends it.
  bool RunUntilWritten(std::vector<std::string> args, const fs::path& cwd,
                       const fs::path& written) {
    return RunUntil(std::move(args), cwd, [&] { return fs::exists(written); }, {});
  }
  bool RunUntil(std::vector<std::string> args, const fs::path& cwd,
                const std::function<bool()>& done, const std::vector<std::string>& more) {
    args.insert(args.begin(), binary_);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Qt and fontconfig keep their caches and settings elsewhere, so that
    // what appears in the home folder is the program's own doing.
    std::vector<std::string> env = {
        "HOME=" + (dir_ / "home").string(),
        "XDG_CACHE_HOME=" + (dir_ / "cache").string(),
        "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
        "XDG_RUNTIME_DIR=" + (dir_ / "runtime").string(),
        "QT_QPA_PLATFORM=offscreen",
        "PATH=/usr/bin:/bin",
    };
    env.insert(env.end(), more.begin(), more.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const std::string log = (dir_ / "setup.log").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, binary_.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Whatever else start-up writes comes with the read-out, soon after.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return done();
  }

  std::string binary_;
  fs::path dir_;
};

// Started from its menu entry the program runs in the home folder; what it
// keeps goes to the state folder, created for the user alone.
TEST_F(SetupExecutable, StartedFromTheMenuWritesOnlyIntoItsStateFolder) {
  const fs::path home = dir_ / "home";
  const fs::path state = home / ".local/state/k58ta";
  ASSERT_TRUE(RunUntilWritten({"--from-menu", "--demo"}, home, state / "COMPORT.DAT"));
  EXPECT_EQ(FilesIn(home), std::set<std::string>{".local/state/k58ta/COMPORT.DAT"});
  EXPECT_EQ(fs::status(state).permissions(), fs::perms::owner_all);
}

// From a terminal it keeps the last used port in the current folder, as
// scripts and the demo expect.
TEST_F(SetupExecutable, StartedFromATerminalWritesIntoTheCurrentFolder) {
  const fs::path work = dir_ / "work";
  ASSERT_TRUE(RunUntilWritten({"--demo"}, work, work / "COMPORT.DAT"));
  EXPECT_EQ(FilesIn(work), std::set<std::string>{"COMPORT.DAT"});
  EXPECT_TRUE(FilesIn(dir_ / "home").empty());
}

// A locale that writes 1,60 for 1.60 changes no number on the line: the
// demo's adapters read their own version and answer every query of the
// read-out, which runs to its end.
TEST_F(SetupExecutable, TheDemoReadsEverySettingUnderACommaDecimalLocale) {
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 (scripts/deps.sh makes it)";
  std::setlocale(LC_ALL, "C");
  const fs::path work = dir_ / "work";
  const fs::path trace = work / "trace.txt";
  // The read-out's last query: every one before it was answered.
  const auto readOut = [&] { return TempDir::Read(trace).find("> AT$B30?") != std::string::npos; };
  ASSERT_TRUE(RunUntil({"--demo", "--trace", trace.string()}, work, readOut,
                       {"LANG=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8"}))
      << TempDir::Read(trace) << TempDir::Read(dir_ / "setup.log");
  EXPECT_EQ(TempDir::Read(trace).find("ERROR"), std::string::npos) << TempDir::Read(trace);
}

// Naming a FIFO as the trace holds nothing up: refused at once, with why.
TEST_F(SetupExecutable, ATraceThatIsNoRegularFileIsRefusedAtOnce) {
  const fs::path fifo = dir_ / "work/trace";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  bool ended = false;
  RunUntil(
      {"--demo", "--trace", fifo.string()}, dir_ / "work",
      [&] { return ended = TempDir::Read(dir_ / "setup.log").find("FIFO") != std::string::npos; },
      {});
  EXPECT_TRUE(ended);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_NE(TempDir::Read(dir_ / "setup.log")
                .find("cannot write " + fifo.string() + ": not a regular file but a FIFO"),
            std::string::npos)
      << TempDir::Read(dir_ / "setup.log");
}

}  // namespace
