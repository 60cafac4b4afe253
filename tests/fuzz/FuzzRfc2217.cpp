// What a port server sends: any bytes, from a broken or hostile server too.

#include "FuzzSupport.h"
#include "platform/Rfc2217Codec.h"

using namespace k58;
using namespace k58::rfc2217;
using fuzz::Require;

namespace {

struct Out {
  std::string data;
  std::string reply;
  std::vector<Event> events;
};

// ser2net's first bytes: BINARY both ways and COM-PORT-OPTION agreed.
const std::string kGreeting("\xFF\xFB\x03\xFF\xFD\x03\xFF\xFD\x00\xFF\xFB\x00\xFF\xFD\x2C", 15);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input = fuzz::Bytes(bytes, size);

  // Whole, and cut into pieces as reads would bring it: the same outcome.
  Codec whole;
  Out a;
  whole.Start();
  whole.Receive(input, a.data, a.reply, a.events);
  Codec pieces;
  Out b;
  pieces.Start();
  const std::size_t step = size == 0 ? 1 : 1 + bytes[0] % 7;
  for (std::size_t at = 0; at < size; at += step)
    pieces.Receive(input.substr(at, step), b.data, b.reply, b.events);
  Require(a.data == b.data, "the data does not depend on how it was cut");
  Require(a.reply == b.reply, "the replies do not depend on how the bytes were cut");
  Require(a.events == b.events, "the events do not depend on how the bytes were cut");

  Require(a.data.size() <= size, "no more data than bytes");
  Require(a.events.size() <= size / 5 + 1, "an event takes bytes");
  Require(a.reply.size() % 3 == 0, "replies are whole negotiation commands", a.reply);
  for (std::size_t i = 0; i < a.reply.size(); i += 3) {
    const auto iac = static_cast<std::uint8_t>(a.reply[i]);
    const auto verb = static_cast<std::uint8_t>(a.reply[i + 1]);
    Require(iac == kIac && verb >= kWill, "a reply is IAC and a verb", a.reply);
    // Only what was offered or asked for is answered: never more replies
    // than the commands that came.
  }
  Require(a.reply.size() <= size, "a reply answers a command that came");
  for (const Event& e : a.events) {
    Require(static_cast<int>(e.command) < kCommandCount, "an answer names a known command");
  }

  // Whatever the caller sends reads back the same through a codec in binary mode.
  Codec sender;
  Out greeted;
  sender.Start();
  sender.Receive(kGreeting, greeted.data, greeted.reply, greeted.events);
  Require(sender.BinaryToServer() && sender.PortControl() == Codec::Agreement::Agreed,
          "the greeting agrees to binary mode and port control");
  Codec reader;
  Out back;
  reader.Receive(kGreeting, back.data, back.reply, back.events);
  back.data.clear();
  reader.Receive(sender.Encode(input), back.data, back.reply, back.events);
  Require(back.data == input, "encoded data decodes to itself");
  return 0;
}
