#include "platform/Rfc2217Codec.h"

namespace k58::rfc2217 {

namespace {

char Byte(std::uint8_t b) { return static_cast<char>(b); }

std::string Command3(std::uint8_t verb, std::uint8_t option) {
  return {Byte(kIac), Byte(verb), Byte(option)};
}

// What the client performs itself, and what it lets the server perform.
bool ClientWill(std::uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead || option == kComPortOption;
}
bool ServerMay(std::uint8_t option) { return option == kBinary || option == kSuppressGoAhead; }

}  // namespace

// A server that spoke first may have agreed to an option already; asking
// again would wait for an answer it never sends.
std::string Codec::Start() {
  std::string out;
  for (std::uint8_t option : {kBinary, kSuppressGoAhead, kComPortOption}) {
    if (us_[option] == State::Yes) continue;
    us_[option] = State::WantYes;
    out += Command3(kWill, option);
  }
  for (std::uint8_t option : {kBinary, kSuppressGoAhead}) {
    if (him_[option] == State::Yes) continue;
    him_[option] = State::WantYes;
    out += Command3(kDo, option);
  }
  askedPortControl_ = true;
  return out;
}

Codec::Agreement Codec::PortControl() const {
  switch (us_[kComPortOption]) {
    case State::Yes:
      return Agreement::Agreed;
    case State::WantYes:
      return Agreement::Pending;
    case State::No:
      break;
  }
  // No before Start means not asked yet; No afterwards means the server declined or withdrew.
  return askedPortControl_ ? Agreement::Refused : Agreement::Pending;
}

// Each side answers a request only when it changes the option's state, so
// two peers never loop on one option.
void Codec::Verb(std::uint8_t verb, std::uint8_t option, std::string& reply) {
  // DO and DONT concern what the client performs, WILL and WONT what the server performs.
  const bool forUs = verb == kDo || verb == kDont;
  State& state = forUs ? us_[option] : him_[option];
  const bool on = verb == kDo || verb == kWill;
  const bool acceptable = forUs ? ClientWill(option) : ServerMay(option);
  if (on) {
    if (state == State::WantYes) {
      state = State::Yes;
    } else if (state == State::No) {
      // An unwanted option stays at No and is turned down: DO ECHO gets WONT ECHO, WILL ECHO gets
      // DONT ECHO.
      if (acceptable) state = State::Yes;
      reply += Command3(forUs ? (acceptable ? kWill : kWont) : (acceptable ? kDo : kDont), option);
    }
  } else if (state == State::Yes) {
    state = State::No;
    reply += Command3(forUs ? kWont : kDont, option);
  } else {
    // A refusal of our own request, or of an option already off, needs no reply.
    state = State::No;
  }
}

void Codec::TakeSubByte(std::uint8_t byte, std::vector<Event>& events) {
  if (subOverflowed_) return;
  if (sub_.size() < kSubnegotiationLimit) {
    sub_ += Byte(byte);
    return;
  }
  // The first byte after the 64 kept ones lands here. The flag makes the rest be swallowed without
  // a second event until the subnegotiation ends.
  subOverflowed_ = true;
  sub_.clear();
  events.push_back({Event::Kind::Overflow, Command::Signature, 0});
}

void Codec::EndSubnegotiation(std::vector<Event>& events) {
  const std::string sub = std::move(sub_);
  sub_.clear();
  const bool dropped = subOverflowed_;
  // The state is reset before the checks, so even a dropped subnegotiation leaves the parser ready
  // for data.
  subOverflowed_ = false;
  parse_ = Parse::Data;
  if (dropped || sub.size() < 2 || static_cast<std::uint8_t>(sub[0]) != kComPortOption) return;
  const auto code = static_cast<std::uint8_t>(sub[1]);
  // Codes below 100 are the client's own; a server has no business sending them.
  if (code < kServerOffset || code >= kServerOffset + kCommandCount) return;
  // Code 101 answers SetBaudRate (1). The value comes highest byte first: 0, 0, 0x25, 0x80 make
  // 9600. Bytes after the fourth are ignored.
  std::uint32_t value = 0;
  for (std::size_t i = 2; i < sub.size() && i < 6; ++i)
    value = (value << 8) | static_cast<std::uint8_t>(sub[i]);
  events.push_back({Event::Kind::Answer, static_cast<Command>(code - kServerOffset), value});
}

void Codec::Receive(std::string_view bytes, std::string& data, std::string& reply,
                    std::vector<Event>& events) {
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    switch (parse_) {
      case Parse::Data:
        if (b == kIac) {
          parse_ = Parse::Iac;
        } else if (!(b == 0 && lastWasCr_ && !BinaryFromServer())) {
          // Outside binary mode a CR comes as CR NUL; the NUL is no data.
          data += c;
        }
        lastWasCr_ = b == '\r';
        break;
      case Parse::Iac:
        parse_ = Parse::Data;
        // A doubled 0xFF stands for one data byte of that value.
        if (b == kIac) {
          data += c;
          lastWasCr_ = false;
        } else if (b >= kWill) {
          verb_ = b;
          parse_ = Parse::Verb;
        } else if (b == kSb) {
          parse_ = Parse::Sub;
        }
        // Any other command (NOP, GA, a stray SE) carries nothing for a
        // serial line.
        break;
      case Parse::Verb:
        Verb(verb_, b, reply);
        parse_ = Parse::Data;
        break;
      case Parse::Sub:
        if (b == kIac) {
          parse_ = Parse::SubIac;
        } else {
          TakeSubByte(b, events);
        }
        break;
      case Parse::SubIac:
        if (b == kIac) {
          TakeSubByte(b, events);
          parse_ = Parse::Sub;
        } else if (b == kSe) {
          EndSubnegotiation(events);
        } else {
          // A subnegotiation cut short by another command: drop it and take
          // the command.
          sub_.clear();
          subOverflowed_ = false;
          parse_ = Parse::Iac;
          // The state is now Iac, so the nested call handles this byte as the command and goes no
          // deeper.
          const char again = c;
          Receive(std::string_view(&again, 1), data, reply, events);
        }
        break;
    }
  }
}

// Follows the same two escaping rules as Encode; a change to one must be made in both.
std::size_t Codec::EncodedLength(char byte) const {
  const auto b = static_cast<std::uint8_t>(byte);
  return b == kIac || (b == '\r' && !BinaryToServer()) ? 2 : 1;
}

std::string Codec::Encode(std::string_view data) const {
  std::string out;
  out.reserve(data.size() + 8);
  for (const char c : data) {
    out += c;
    if (static_cast<std::uint8_t>(c) == kIac) {
      out += c;
    } else if (c == '\r' && !BinaryToServer()) {
      out += '\0';
    }
  }
  return out;
}

std::string Codec::Request(Command command, std::uint32_t value) {
  std::string out{Byte(kIac), Byte(kSb), Byte(kComPortOption),
                  Byte(static_cast<std::uint8_t>(command))};
  const int width = command == Command::SetBaudRate ? 4 : 1;
  // SetBaudRate with 9600 sends 255 250 44 1, then 0 0 37 128, then 255 240. A value byte of 255
  // is doubled, or it would read as the start of a command.
  for (int i = width - 1; i >= 0; --i) {
    const auto b = static_cast<std::uint8_t>(value >> (8 * i));
    out += Byte(b);
    if (b == kIac) out += Byte(b);
  }
  out += Byte(kIac);
  out += Byte(kSe);
  return out;
}

}  // namespace k58::rfc2217
