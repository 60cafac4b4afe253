#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace k58::rfc2217 {

// Telnet's command bytes and the options this client speaks.
inline constexpr std::uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251,
                              kSb = 250, kSe = 240;
inline constexpr std::uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3, kComPortOption = 44;

// The client's COM-PORT-OPTION commands; the server answers each with the
// same code plus 100.
enum class Command : std::uint8_t {
  Signature = 0,
  SetBaudRate = 1,
  SetDataSize = 2,
  SetParity = 3,
  SetStopSize = 4,
  SetControl = 5,
  NotifyLineState = 6,
  NotifyModemState = 7,
  FlowControlSuspend = 8,
  FlowControlResume = 9,
  SetLineStateMask = 10,
  SetModemStateMask = 11,
  PurgeData = 12,
};
inline constexpr int kCommandCount = 13;
inline constexpr std::uint8_t kServerOffset = 100;

// Values of the commands this client sends.
inline constexpr std::uint32_t kParityNone = 1, kOneStopBit = 1, kHardwareFlowControl = 3,
                               kDtrOn = 8, kPurgeServerReceive = 1;

// Longest subnegotiation kept. The server's answers are a few bytes; a longer
// one (a signature text, a broken server) is dropped whole.
inline constexpr std::size_t kSubnegotiationLimit = 64;

// What the server said besides data.
struct Event {
  enum class Kind {
    Answer,    // the server's answer or notification for command, with its value
    Overflow,  // a subnegotiation longer than the limit; it is being dropped
  };
  Kind kind = Kind::Answer;
  Command command = Command::Signature;
  std::uint32_t value = 0;  // a number in network byte order, up to four bytes

  bool operator==(const Event&) const = default;
};

// The client's side of a Telnet connection with the COM Port Control option.
// It never touches a socket: server bytes go into Receive, which returns the
// data bytes, the events and the bytes to send back; the caller's data and
// requests come out as bytes to send.
class Codec {
 public:
  enum class Agreement { Pending, Agreed, Refused };

  // What the client asks for at once: BINARY and SUPPRESS-GO-AHEAD in both
  // directions, and COM-PORT-OPTION.
  std::string Start();

  // Takes bytes from the server. Data bytes are appended to data, what the
  // client must answer to reply, and the events to events.
  void Receive(std::string_view bytes, std::string& data, std::string& reply,
               std::vector<Event>& events);

  // The caller's data as it goes on the wire, and how many wire bytes each
  // of its bytes takes (one, or two for a doubled 0xFF or a CR before binary
  // mode is agreed).
  std::string Encode(std::string_view data) const;
  std::size_t EncodedLength(char byte) const;

  // A COM-PORT-OPTION command; SET-BAUDRATE carries four bytes, the others one.
  static std::string Request(Command command, std::uint32_t value);

  // Whether the server agreed to COM-PORT-OPTION.
  Agreement PortControl() const;
  bool BinaryToServer() const { return us_[kBinary] == State::Yes; }
  bool BinaryFromServer() const { return him_[kBinary] == State::Yes; }

 private:
  enum class State : std::uint8_t { No, Yes, WantYes };
  enum class Parse : std::uint8_t { Data, Iac, Verb, Sub, SubIac };

  void Verb(std::uint8_t verb, std::uint8_t option, std::string& reply);
  void EndSubnegotiation(std::vector<Event>& events);
  void TakeSubByte(std::uint8_t byte, std::vector<Event>& events);

  std::array<State, 256> us_{};   // options the client performs
  std::array<State, 256> him_{};  // options the server performs
  bool askedPortControl_ = false;
  Parse parse_ = Parse::Data;
  std::uint8_t verb_ = 0;
  std::string sub_;
  bool subOverflowed_ = false;
  bool lastWasCr_ = false;
};

}  // namespace k58::rfc2217
