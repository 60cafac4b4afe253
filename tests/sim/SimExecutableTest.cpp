// k58ta-sim as a user starts it: a symlink to a live line, removed on SIGTERM.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

// Runs the simulator's executable as a child process and judges it from outside: by its symlink,
// its answers on the line, its output and its exit code. Spawn keeps the child's id in pid_, Wait
// collects the exit code and clears the id, and TearDown kills a child that a failed test left
// running.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class SimExecutable : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary = std::getenv("K58TA_SIM_BINARY");
    ASSERT_NE(binary, nullptr) << "K58TA_SIM_BINARY must name the k58ta-sim executable";
    binary_ = binary;
    dir_ = fs::temp_directory_path() / ("k58simexe_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    link_ = (dir_ / "com1").string();
  }
  void TearDown() override {
    // The check matters: kill() with -1 would signal every process the user may signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }

  // argv points into the strings of `args`, so the vector must not change once the pointers are
  // taken.
  void Spawn(std::vector<std::string> args) {
    args.insert(args.begin(), binary_);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = (dir_ / "output.txt").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order added, so stderr joins the file that stdout has just been
    // given.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    ASSERT_EQ(posix_spawn(&pid_, binary_.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Cleared so that TearDown does not signal an id the system may have given to another process.
    pid_ = -1;
    // A child ended by a signal gives -1, so a 0 after SIGTERM shows that the program caught it
    // and exited by itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string binary_;
  fs::path dir_;
  std::string link_;
  pid_t pid_ = -1;
};

TEST_F(SimExecutable, ServesThroughItsLinkUntilTerminated) {
  Spawn({"--link", link_, "--baud", "9600", "--codes", "digit"});
  // One limit of ten seconds covers both the wait for the link and the wait for the answer.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!fs::is_symlink(link_) && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::is_symlink(link_));

  const int fd = ::open(link_.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  // Raw mode keeps the terminal from echoing or translating carriage returns, which would spoil
  // the exact comparison below.
  termios tio{};
  ::tcgetattr(fd, &tio);
  ::cfmakeraw(&tio);
  ::cfsetispeed(&tio, B9600);
  ::cfsetospeed(&tio, B9600);
  ::tcsetattr(fd, TCSANOW, &tio);
  ASSERT_EQ(::write(fd, "ATI4\r", 5), 5);
  std::string answer;
  // The digit result code ends the answer; the echoed "ATI4\r" ends in "4\r" and does not stop the
  // loop early.
  while (!answer.ends_with("0\r") && Clock::now() < deadline) {
    pollfd pfd{fd, POLLIN, 0};
    char buffer[256];
    if (::poll(&pfd, 1, 100) > 0) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      answer.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  EXPECT_EQ(answer, "ATI4\r\r\nATI4 = QNT MILTO K-58TA\r\n0\r");

  ::kill(pid_, SIGTERM);
  EXPECT_EQ(Wait(), 0);
  // symlink_status looks at the link itself; following it would report a leftover dangling link as
  // gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link_)));
  std::ifstream output(dir_ / "output.txt");
  const std::string text((std::istreambuf_iterator<char>(output)),
                         std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("/dev/pts/"), std::string::npos) << text;
  EXPECT_NE(text.find("picocom"), std::string::npos) << text;
}

TEST_F(SimExecutable, RefusesToReplaceARealFile) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // program starts.
  std::ofstream(link_) << "not a link";
  Spawn({"--link", link_});
  EXPECT_EQ(Wait(), 1);
  std::ifstream kept(link_);
  std::string content;
  std::getline(kept, content);
  EXPECT_EQ(content, "not a link");
}

TEST_F(SimExecutable, BadArgumentsExplainUsage) {
  Spawn({"--link", link_, "--codes", "hex"});
  EXPECT_EQ(Wait(), 2);
  EXPECT_FALSE(fs::exists(fs::symlink_status(link_)));
}

}  // namespace
