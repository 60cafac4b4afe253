#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace k58::test {

// A TCP port on 127.0.0.1 that refuses every connection for as long as this
// lives: bound, so that no other test's server can be given it, and not
// listening. A port merely free when asked may be taken by a parallel test
// before it is used.
class ClosedLoopbackPort {
 public:
  ClosedLoopbackPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~ClosedLoopbackPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  ClosedLoopbackPort(const ClosedLoopbackPort&) = delete;
  ClosedLoopbackPort& operator=(const ClosedLoopbackPort&) = delete;

  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The loopback port a process listens on, 0 while it listens on none: its
// sockets (by inode) looked up in the kernel's table. Asking by connecting
// would make ser2net open its device; asking for the port alone would take
// another process's listener for its own.
inline int LoopbackPortListenedOnBy(pid_t pid) {
  std::vector<std::string> inodes;
  std::error_code error;
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.starts_with("socket:["))
      inodes.push_back(target.substr(8, target.size() - 9));
  }
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
        timeout >> inode;
    if (state != "0A" || !local.starts_with("0100007F:")) continue;
    if (std::find(inodes.begin(), inodes.end(), inode) != inodes.end())
      return static_cast<int>(std::stoul(local.substr(9), nullptr, 16));
  }
  return 0;
}

// Debian's ser2net serving one device on a free loopback port, with its own
// configuration in a temporary folder; ended by its process id.
class Ser2net {
 public:
  enum class Mode { Rfc2217, RawTcp };

  // The program, or empty when it is not installed.
  static std::string Program() {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin";
    std::istringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
      const std::string candidate = dir + "/ser2net";
      if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
  }

  Ser2net() {
    std::string pattern = (std::filesystem::temp_directory_path() / "k58-ser2net-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
  }
  ~Ser2net() {
    Stop();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  Ser2net(const Ser2net&) = delete;
  Ser2net& operator=(const Ser2net&) = delete;

  // Serves device (its line set to speed, 8N1) and waits until it listens;
  // kickOldUser: a new client takes the port from the one before. On a port
  // the system picks as the server binds, so that no parallel test can take
  // it in between, unless one is given (a server started again where it was).
  bool Start(const std::string& device, Mode mode = Mode::Rfc2217, int speed = 230400,
             bool kickOldUser = true, int port = 0) {
    const std::string program = Program();
    port_ = port;
    if (program.empty() || folder_.empty()) return false;
    mode_ = mode;
    const std::string config = folder_ + "/ser2net.yaml";
    std::ofstream(config) << "%YAML 1.1\n---\nconnection: &adapter\n    accepter: "
                          << (mode == Mode::Rfc2217 ? "telnet(rfc2217),tcp," : "tcp,")
                          << "127.0.0.1," << port_ << "\n    connector: serialdev," << device << ","
                          << speed << "n81,local\n    options:\n      kickolduser: "
                          << (kickOldUser ? "true" : "false") << "\n";
    const std::string pidFile = folder_ + "/ser2net.pid";
    const char* argv[] = {program.c_str(), "-n",   "-u", "-c", config.c_str(), "-P",
                          pidFile.c_str(), nullptr};
    // It says "Unable to start mdns" and goes on; its words are not the test's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned =
        ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = -1;
      return false;
    }
    // Its own listener, on the port given if one was: a port another
    // program holds fails the start instead of leading to that program.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int listening = 0;
    while ((listening = LoopbackPortListenedOnBy(pid_)) == 0 || (port != 0 && listening != port)) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_ ||
          std::chrono::steady_clock::now() > deadline) {
        Stop();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    port_ = listening;
    return true;
  }

  // Ends it at once, as a crash or a power cut would.
  void Kill() { End(SIGKILL); }
  void Stop() { End(SIGTERM); }

  int Port() const { return port_; }
  std::string Address() const {
    return (mode_ == Mode::Rfc2217 ? "rfc2217://127.0.0.1:" : "tcp://127.0.0.1:") +
           std::to_string(port_);
  }

 private:
  void End(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::string folder_;
  pid_t pid_ = -1;
  int port_ = 0;
  Mode mode_ = Mode::Rfc2217;
};

}  // namespace k58::test
