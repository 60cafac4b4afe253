// k58ta as a user runs it, against k58ta-sim as a user starts it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../support/JsonDocuments.h"

// Starts the real k58ta and k58ta-sim programs as child processes and checks exit codes, output
// and files from outside. SetUp finds both programs and makes a folder that serves as their
// working directory; Spawn starts a program there with its output sent to files, and K58ta waits
// for the end and reads them back into an Outcome. StartSim has to run before a command that needs
// an adapter, since it returns the link to name. TearDown stops the simulator before the folder
// goes.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The code stays -1 when the program did not exit by itself, for instance when a signal ended it;
// a real exit status lies between 0 and 255.
struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

class K58taExecutable : public ::testing::Test {
 protected:
  void SetUp() override {
    // The build names the programs; the environment may name others.
    const char* k58ta = std::getenv("K58TA_BINARY") ? std::getenv("K58TA_BINARY") : K58TA_BINARY;
    const char* sim =
        std::getenv("K58TA_SIM_BINARY") ? std::getenv("K58TA_SIM_BINARY") : K58TA_SIM_BINARY;
    ASSERT_TRUE(k58ta && sim) << "K58TA_BINARY and K58TA_SIM_BINARY name the programs";
    // The programs run in the test's folder.
    k58ta_ = fs::absolute(k58ta).string();
    // Made absolute because the child changes its directory before the program is started, and a
    // relative path would then point elsewhere.
    sim_ = fs::absolute(sim).string();
    // The process id keeps test processes that run side by side out of each other's folder.
    dir_ = fs::temp_directory_path() / ("k58taexe_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The check matters beyond tidiness: kill with -1 would signal every process the user is
    // allowed to signal.
    if (simPid_ > 0) {
      ::kill(simPid_, SIGTERM);
      ::waitpid(simPid_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }

  // A file that can't be opened reads as an empty string.
  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  pid_t Spawn(const std::string& binary, std::vector<std::string> args,
              const std::vector<std::string>& environment, const std::string& name) {
    args.insert(args.begin(), binary);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env(environment);
    // What the programs keep of their own stays in the test's folder.
    const auto named = [&](const std::string& prefix) {
      return std::any_of(env.begin(), env.end(),
                         [&](const std::string& e) { return e.starts_with(prefix); });
    };
    if (!named("XDG_STATE_HOME=")) env.push_back("XDG_STATE_HOME=" + (dir_ / "state").string());
    for (char** e = environ; *e; ++e) {
      const std::string variable(*e);
      if (!variable.starts_with("LANG=") && !variable.starts_with("LC_") &&
          !variable.starts_with("XDG_STATE_HOME="))
        env.push_back(variable);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (dir_ / (name + ".out")).string();
    const std::string err = (dir_ / (name + ".err")).string();
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  Outcome K58ta(std::vector<std::string> args, const std::string& lang = "C.UTF-8",
                std::vector<std::string> environment = {}) {
    environment.push_back("LANG=" + lang);
    const pid_t pid = Spawn(k58ta_, args, environment, "k58ta");
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome done{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir_ / "k58ta.out"),
                 Slurp(dir_ / "k58ta.err")};
    k58::test::KeepJsonDocument(args, done.code, done.out);
    return done;
  }

  // k58ta-sim serving on a link in the test's folder.
  std::string StartSim(std::vector<std::string> options = {}) {
    const std::string link = (dir_ / "com").string();
    options.insert(options.begin(), {"--link", link});
    simPid_ = Spawn(sim_, options, {}, "sim");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::is_symlink(link) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::is_symlink(link));
    return link;
  }

  std::string k58ta_;
  std::string sim_;
  fs::path dir_;
  pid_t simPid_ = -1;
};

TEST_F(K58taExecutable, HelpFollowsTheLocaleAndUsageFaultsExitWithTwo) {
  const Outcome english = K58ta({"--help"});
  EXPECT_EQ(english.code, 0);
  EXPECT_TRUE(english.out.starts_with("usage: k58ta")) << english.out;
  const Outcome japanese = K58ta({"--help"}, "ja_JP.UTF-8");
  EXPECT_TRUE(japanese.out.starts_with("使い方: k58ta")) << japanese.out;
  const Outcome wrong = K58ta({"restore"}, "ja_JP.UTF-8");
  EXPECT_EQ(wrong.code, 2);
  EXPECT_EQ(wrong.err, "k58ta: restore には値が必要です\n使い方は k58ta --help で表示します\n");
}

// Whatever serial devices this machine has: nine numbers under a heading.
TEST_F(K58taExecutable, PortsListsTheNineNumbersWithoutAnAdapter) {
  const Outcome text = K58ta({"ports"});
  EXPECT_EQ(text.code, 0) << text.err;
  EXPECT_TRUE(text.out.starts_with("port  device")) << text.out;
  // One heading and nine ports make ten line ends.
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 10) << text.out;
  EXPECT_NE(text.out.find("\nCOM9  "), std::string::npos) << text.out;
  const Outcome json = K58ta({"ports", "--json"});
  EXPECT_EQ(json.code, 0) << json.err;
  // Nine opening braces, one object for each port, leave none for an object around them.
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '{'), 9) << json.out;
}

TEST_F(K58taExecutable, TalksToTheSimulatedAdapterByDeviceOrAsComN) {
  const std::string link = StartSim();
  const Outcome byDevice = K58ta({"--device", link, "info"});
  EXPECT_EQ(byDevice.code, 0) << byDevice.err;
  EXPECT_EQ(byDevice.out, "version       ROM Version V1.60\nproduct name  QNT MILTO K-58TA\n");
  EXPECT_EQ(byDevice.err, "") << "a progress line where standard error is no terminal";

  // The last used port, as the setup utility left it in the current folder.
  std::ofstream(dir_ / "COMPORT.DAT") << "3\r\n";
  // No port is given on the command line: the 3 in COMPORT.DAT selects COM3, and K58TA_COM3 leads
  // that number to the simulator's link.
  const Outcome asCom3 = K58ta({"backup", "k58ta.json"}, "C.UTF-8", {"K58TA_COM3=" + link});
  EXPECT_EQ(asCom3.code, 0) << asCom3.err;
  // The mask drops the special bits; what remains has to be 0600, readable and writable by the
  // owner alone.
  EXPECT_EQ(fs::status(dir_ / "k58ta.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Slurp(dir_ / "COMPORT.DAT"), "3\r\n");

  const Outcome missing = K58ta({"--device", (dir_ / "nothing").string(), "info"});
  EXPECT_EQ(missing.code, 3);
}

// An adapter at 9600 bit/s answers the next call at once: k58ta keeps the
// speed that answered on the device in the state folder and tries it first.
TEST_F(K58taExecutable, TheNextCallOnADeviceTriesTheSpeedThatAnsweredThereFirst) {
  const std::string link = StartSim({"--baud", "9600"});
  const Outcome named = K58ta({"--device", link, "--speed", "9600", "info"});
  ASSERT_EQ(named.code, 0) << named.err;
  EXPECT_EQ(Slurp(dir_ / "state/k58ta/line-speeds"), "9600 " + link + "\n");

  const std::string trace = (dir_ / "trace.txt").string();
  const Outcome next = K58ta({"--device", link, "--trace", trace, "info"});
  ASSERT_EQ(next.code, 0) << next.err;
  // One attempt: the line set once, at that speed.
  std::istringstream lines(Slurp(trace));
  std::vector<std::string> speeds;
  for (std::string line; std::getline(lines, line);) {
    if (const std::size_t at = line.find(" ! speed "); at != std::string::npos)
      speeds.push_back(line.substr(at + 9));
  }
  EXPECT_EQ(speeds, std::vector<std::string>{"9600 bit/s"}) << Slurp(trace);
}

// Run in the home folder (a login shell, a remote job), k58ta takes the last
// used port from where k58ta-setup keeps it there: the state folder.
TEST_F(K58taExecutable, InTheHomeFolderTheLastUsedPortIsTheOneTheSetupUtilityKeptThere) {
  const std::string link = StartSim();
  fs::create_directories(dir_ / "state/k58ta");
  std::ofstream(dir_ / "state/k58ta/COMPORT.DAT") << "3\r\n";
  std::ofstream(dir_ / "COMPORT.DAT") << "5\r\n";  // not looked at in the home folder
  const std::vector<std::string> env = {"HOME=" + dir_.string(),
                                        "XDG_STATE_HOME=" + (dir_ / "state").string(),
                                        "K58TA_COM3=" + link, "K58TA_COM5=/dev/null"};
  const Outcome home = K58ta({"info", "--json"}, "C.UTF-8", env);
  EXPECT_EQ(home.code, 0) << home.err;
  EXPECT_NE(home.out.find("\"com\": 3"), std::string::npos) << home.out;
}

// Ended during its read-out, k58ta backup leaves no file of any name: there
// was nothing to write yet.
TEST_F(K58taExecutable, ABackupEndedDuringItsReadOutLeavesNothing) {
  const std::string link = StartSim();
  const fs::path trace = dir_ / "trace.txt";
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    fs::remove(trace);
    const pid_t pid =
        Spawn(k58ta_, {"--device", link, "--trace", trace.string(), "backup", "k58ta.json"},
              {"LANG=C.UTF-8"}, "k58ta");
    // Well into the read-out: its query of the $N registers has gone out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Slurp(trace).find("> AT$N0") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "ended before the signal: " << Slurp(dir_ / "k58ta.err");
    EXPECT_EQ(WTERMSIG(status), signal);
    for (const auto& entry : fs::directory_iterator(dir_))
      EXPECT_FALSE(entry.path().filename().string().starts_with("k58ta.json")) << entry.path();
  }
}

TEST_F(K58taExecutable, KeepsTheAdaptersSettingsInTheStateFolderBeforeARestore) {
  const std::string link = StartSim();
  // Two entries: what is kept is the adapter's whole read-out all the same.
  std::ofstream(dir_ / "k58ta.json")
      << R"({"format": "k58ta-settings", "version": 1, "date": "2026-12-16T20:32:27+0000",
             "ati3": "ROM Version V1.60", "ati4": "QNT MILTO K-58TA",
             "entries": {"$A8": {"kind": "digit", "value": 1},
                         "$E1": {"kind": "text", "value": "0612345678"}}})";
  // Both runs get the same state folder, or the listing would look in another place than the
  // restore wrote to.
  const std::vector<std::string> state = {"XDG_STATE_HOME=" + (dir_ / "state").string()};
  const Outcome restore = K58ta({"--device", link, "restore", "k58ta.json"}, "C.UTF-8", state);
  EXPECT_EQ(restore.code, 0) << restore.err;

  const fs::path kept = dir_ / "state" / "k58ta" / "backups";
  const Outcome listed = K58ta({"backups"}, "C.UTF-8", state);
  EXPECT_EQ(listed.code, 0) << listed.err;
  // The directory iterator below throws when the folder is missing, so the test stops here
  // instead.
  ASSERT_TRUE(fs::is_directory(kept));
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(kept)) {
    ++files;
    EXPECT_NE(listed.out.find(entry.path().string()), std::string::npos) << listed.out;
    // Named and marked with the adapter it was read from, here by its link.
    const std::string name = entry.path().filename().string();
    EXPECT_NE(name.find("-v1.60-restore-"), std::string::npos) << name;
    EXPECT_TRUE(name.ends_with("_com.json")) << name;
    EXPECT_NE(Slurp(entry.path()).find("\"device\": \"" + link + "\""), std::string::npos);
    // $M4 is not among the two entries of the restored file, so it can only have come from the
    // adapter.
    EXPECT_NE(Slurp(entry.path()).find("\"$M4\""), std::string::npos) << "not the whole read-out";
  }
  // An empty folder would skip the loop and its checks; the count catches that.
  EXPECT_EQ(files, 1u);
}

}  // namespace
