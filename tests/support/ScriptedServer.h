#pragma once

// A port server on loopback that follows a test's script: the hostile and
// broken servers a real one can be, without a network.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>

#include "platform/Rfc2217Codec.h"

namespace k58::test {

// Bytes by their values, for Telnet's commands.
inline std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// A server's answer to a command.
inline std::string Answer(rfc2217::Command command, std::uint32_t value) {
  std::string request = rfc2217::Codec::Request(command, value);
  request[3] = static_cast<char>(request[3] + rfc2217::kServerOffset);
  return request;
}

// One connection on a loopback port, served by a script on its own thread.
class ScriptedServer {
 public:
  using Script = std::function<void(ScriptedServer&)>;

  explicit ScriptedServer(Script script) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(listener_, 1), 0);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, script = std::move(script)] {
      fd_ = ::accept(listener_, nullptr, nullptr);
      if (fd_ < 0) return;
      timeval limit{5, 0};
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      script(*this);
    });
  }
  ~ScriptedServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    Close();
    ::close(listener_);
  }

  std::string Address(const char* scheme = "rfc2217") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
  }
  // Exactly count bytes from the client (fewer when it stops sending).
  std::string Read(std::size_t count) {
    std::string got;
    char c;
    while (got.size() < count && ::recv(fd_, &c, 1, 0) == 1) got += c;
    heard_ += got;
    return got;
  }
  // False once the client has gone.
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Agrees to everything the client asks for and answers the framing with
  // these values.
  void Agree(std::uint32_t dataSize = 8) {
    Read(rfc2217::Codec().Start().size());
    Send(B({255, 253, 44, 255, 253, 0, 255, 251, 0, 255, 253, 3, 255, 251, 3}));
    for (auto [command, value] : {std::pair{rfc2217::Command::SetDataSize, dataSize},
                                  {rfc2217::Command::SetParity, 1u},
                                  {rfc2217::Command::SetStopSize, 1u}}) {
      Read(7);
      Send(Answer(command, value));
    }
  }
  // Waits until the client has gone.
  void Drain() {
    char c;
    while (::recv(fd_, &c, 1, 0) > 0) heard_ += c;
  }
  // Every byte the script read or drained; for the script itself to pass on.
  const std::string& Heard() const { return heard_; }

 private:
  int listener_ = -1;
  int fd_ = -1;
  int port_ = 0;
  std::string heard_;
  std::thread thread_;
};

}  // namespace k58::test
