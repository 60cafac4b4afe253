// The RFC 2217 client as tables of bytes: what a server sends, what the
// client hands back as data, answers and events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Rfc2217Codec.h"

namespace k58::rfc2217 {
namespace {

// Takes ints so that values above 127 can be written without a narrowing error, and appends them
// one by one so that zero bytes stay part of the string.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Everything one or more Receive calls hand back: data for the program, reply bytes owed to the
// server, and events.
struct Received {
  std::string data;
  std::string reply;
  std::vector<Event> events;
};

// Feeds the pieces one Receive each, as separate reads bring them.
Received Feed(Codec& codec, const std::vector<std::string>& pieces) {
  // One result gathers the output of all the pieces, so a test sees the same totals however the
  // bytes were cut. The codec keeps its state between pieces and between calls.
  Received r;
  for (const std::string& piece : pieces) codec.Receive(piece, r.data, r.reply, r.events);
  return r;
}

// The event expected for a server's answer, so that the tables can be compared with a single
// equality.
Event Answer(Command command, std::uint32_t value) { return {Event::Kind::Answer, command, value}; }

// What Debian's ser2net sends first, as seen on loopback: it offers
// SUPPRESS-GO-AHEAD and ECHO, turns ECHO off for us, asks for BINARY and
// agrees to COM-PORT-OPTION.
const std::string kSer2netGreeting =
    B({255, 251, 3, 255, 253, 3, 255, 251, 1, 255, 254, 1, 255, 253, 0, 255, 251, 0, 255, 253, 44});

TEST(Rfc2217Codec, AsksForBinarySuppressGoAheadAndPortControl) {
  Codec codec;
  // In Telnet terms three WILL offers (251) for options 0, 3 and 44, then two DO requests (253)
  // for 0 and 3. Port control is offered by the client and not asked of the server, which is why
  // 44 appears once.
  EXPECT_EQ(codec.Start(), B({255, 251, 0, 255, 251, 3, 255, 251, 44, 255, 253, 0, 255, 253, 3}));
  EXPECT_EQ(codec.PortControl(), Codec::Agreement::Pending);
}

// An answer is sent only when it changes an option's state. Otherwise two sides that confirm each
// other's confirmations would never stop.
TEST(Rfc2217Codec, NegotiationAnswersOnlyWhatChangesAndRefusesTheRestPolitely) {
  const struct {
    const char* name;
    std::string server;
    std::string reply;
    Codec::Agreement agreement;
  } rows[] = {
      {"ser2net's greeting: ECHO refused, nothing else answered twice", kSer2netGreeting,
       B({255, 254, 1}), Codec::Agreement::Agreed},
      {"port control refused", B({255, 254, 44}), "", Codec::Agreement::Refused},
      {"an unknown option offered", B({255, 251, 24}), B({255, 254, 24}),
       Codec::Agreement::Pending},
      {"an unknown option asked for", B({255, 253, 31}), B({255, 252, 31}),
       Codec::Agreement::Pending},
      {"an unknown option asked for twice is refused each time, never agreed",
       B({255, 253, 31, 255, 253, 31}), B({255, 252, 31, 255, 252, 31}), Codec::Agreement::Pending},
      {"the server asking to do port control itself", B({255, 251, 44}), B({255, 254, 44}),
       Codec::Agreement::Pending},
      {"binary agreed, then withdrawn: acknowledged once",
       B({255, 251, 0, 255, 252, 0, 255, 252, 0}), B({255, 254, 0}), Codec::Agreement::Pending},
      {"port control agreed, then withdrawn", B({255, 253, 44, 255, 254, 44}), B({255, 252, 44}),
       Codec::Agreement::Refused},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Codec codec;
    // With the requests already out, the server's agreement is an answer and needs no reply. That
    // leaves just the refusal of ECHO from the greeting.
    codec.Start();
    const Received r = Feed(codec, {row.server});
    EXPECT_EQ(r.reply, row.reply);
    EXPECT_EQ(r.data, "");
    EXPECT_EQ(codec.PortControl(), row.agreement);
  }
}

// The client listens before it asks, so that a server turning it away is
// heard; ser2net speaks first, and what it already agreed is not asked again.
TEST(Rfc2217Codec, AfterTheServerSpokeFirstOnlyWhatIsLeftIsAsked) {
  Codec codec;
  const Received r = Feed(codec, {kSer2netGreeting});
  // Start has not run, so the greeting is answered step by step: 251 3 gives 253 3, 253 3 gives
  // 251 3, 251 1 is refused with 254 1, 254 1 changes nothing, 253 0 gives 251 0, 251 0 gives 253
  // 0, and 253 44 gives 251 44.
  EXPECT_EQ(r.reply,
            B({255, 253, 3, 255, 251, 3, 255, 254, 1, 255, 251, 0, 255, 253, 0, 255, 251, 44}));
  EXPECT_EQ(codec.PortControl(), Codec::Agreement::Agreed);
  // All that Start would ask for has been agreed by now, so it sends nothing, and it must not set
  // the agreement back to Pending.
  EXPECT_EQ(codec.Start(), "");
  EXPECT_EQ(codec.PortControl(), Codec::Agreement::Agreed);
  EXPECT_TRUE(codec.BinaryToServer());
  EXPECT_TRUE(codec.BinaryFromServer());
}

// A server's answer carries the client's command number plus 100: the baud rate is requested as 1
// and answered as 101. Its value has four bytes, highest first, so 0, 0, 225, 0 is 225 * 256 =
// 57600 and 0, 3, 132, 0 is 3 * 65536 + 132 * 256 = 230400.
TEST(Rfc2217Codec, ServerAnswersToEachSettingAreEvents) {
  const struct {
    std::string server;
    Event event;
  } rows[] = {
      {B({255, 250, 44, 101, 0, 0, 225, 0, 255, 240}), Answer(Command::SetBaudRate, 57600)},
      {B({255, 250, 44, 101, 0, 3, 132, 0, 255, 240}), Answer(Command::SetBaudRate, 230400)},
      {B({255, 250, 44, 102, 8, 255, 240}), Answer(Command::SetDataSize, 8)},
      {B({255, 250, 44, 103, 1, 255, 240}), Answer(Command::SetParity, 1)},
      {B({255, 250, 44, 104, 1, 255, 240}), Answer(Command::SetStopSize, 1)},
      {B({255, 250, 44, 105, 3, 255, 240}), Answer(Command::SetControl, 3)},
      {B({255, 250, 44, 106, 96, 255, 240}), Answer(Command::NotifyLineState, 96)},
      {B({255, 250, 44, 107, 0, 255, 240}), Answer(Command::NotifyModemState, 0)},
      {B({255, 250, 44, 112, 1, 255, 240}), Answer(Command::PurgeData, 1)},
      // A doubled 0xFF inside a value is one byte.
      {B({255, 250, 44, 107, 255, 255, 255, 240}), Answer(Command::NotifyModemState, 255)},
  };
  for (const auto& row : rows) {
    Codec codec;
    // The codec is fresh and nothing has been negotiated: answers are reported whatever the state
    // of the agreement.
    const Received r = Feed(codec, {row.server});
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0], row.event);
    EXPECT_EQ(r.data, "");
  }
}

TEST(Rfc2217Codec, WhatIsNoServerAnswerIsIgnored) {
  const std::string rows[] = {
      B({255, 250, 44, 1, 0, 0, 225, 0, 255, 240}),             // a client's command sent back
      B({255, 250, 44, 200, 1, 255, 240}),                      // beyond the known commands
      B({255, 250, 44, 255, 240}),                              // no command at all
      B({255, 250, 24, 0, 120, 116, 101, 114, 109, 255, 240}),  // another option's
      B({255, 250, 255, 240}),                                  // empty
  };
  for (const std::string& server : rows) {
    Codec codec;
    // The trailing OK shows that the parser is back in plain data after the ignored block and has
    // swallowed nothing that follows it.
    const Received r = Feed(codec, {server + "OK"});
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(r.data, "OK");
  }
}

TEST(Rfc2217Codec, ASubnegotiationSplitAcrossReadsIsWholeOnceItEnds) {
  const std::string answer = B({255, 250, 44, 101, 0, 0, 225, 0, 255, 240});
  // Tries each cut inside the ten bytes, including those between 255 and the byte that gives it
  // its meaning. The A and B around the answer reveal a byte lost to the data or leaked into it.
  for (std::size_t cut = 1; cut < answer.size(); ++cut) {
    SCOPED_TRACE(cut);
    Codec codec;
    const Received r = Feed(codec, {"A" + answer.substr(0, cut), answer.substr(cut) + "B"});
    EXPECT_EQ(r.data, "AB");
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0], Answer(Command::SetBaudRate, 57600));
  }
}

TEST(Rfc2217Codec, NotificationsInTheMiddleOfDataLeaveTheDataWhole) {
  Codec codec;
  // The 255 241 before the second notification is a Telnet command without an option. It has to
  // vanish from the data without an event or a reply.
  const Received r =
      Feed(codec, {"ATI3\r\r\nATI3 = ROM" + B({255, 250, 44, 106, 96, 255, 240}) + " Version" +
                   B({255, 241, 255, 250, 44, 107, 16, 255, 240}) + " V1.60\r\n"});
  EXPECT_EQ(r.data, "ATI3\r\r\nATI3 = ROM Version V1.60\r\n");
  EXPECT_EQ(r.events, (std::vector<Event>{Answer(Command::NotifyLineState, 96),
                                          Answer(Command::NotifyModemState, 16)}));
  EXPECT_EQ(r.reply, "");
}

TEST(Rfc2217Codec, FFIsDoubledOnTheWayOutAndUndoneOnTheWayIn) {
  Codec codec;
  codec.Start();
  Feed(codec, {kSer2netGreeting});
  // Needed before the comparison: outside binary mode the 0x0D in the data would gain a NUL and
  // the expected bytes would not match.
  ASSERT_TRUE(codec.BinaryToServer());
  const std::string data = B({0x41, 0xFF, 0x0D, 0xFF, 0xFF, 0x00});
  const std::string wire = B({0x41, 0xFF, 0xFF, 0x0D, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
  EXPECT_EQ(codec.Encode(data), wire);
  // The length is given per character so that it can be known before encoding. Here it adds up to
  // 1 + 2 + 1 + 2 + 2 + 1 = 9 for six data bytes, three of which are 0xFF.
  std::size_t total = 0;
  for (char c : data) total += codec.EncodedLength(c);
  EXPECT_EQ(total, wire.size());
  // A 0xFF split between two reads is still one data byte.
  for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
    // A new codec for each cut, so that nothing left over from one split can hide a fault in the
    // next. The greeting puts it in binary mode, where 0x0D stands for itself. The first and last
    // cut feed an empty piece.
    Codec reader;
    Feed(reader, {kSer2netGreeting});
    EXPECT_EQ(Feed(reader, {wire.substr(0, cut), wire.substr(cut)}).data, data) << cut;
  }
  // Inside a request's value too.
  EXPECT_EQ(Codec::Request(Command::SetBaudRate, 0x0001FFFF),
            B({255, 250, 44, 1, 0, 1, 255, 255, 255, 255, 255, 240}));
  EXPECT_EQ(Codec::Request(Command::PurgeData, 1), B({255, 250, 44, 12, 1, 255, 240}));
}

TEST(Rfc2217Codec, BeforeBinaryModeACarriageReturnTravelsAsCrNul) {
  Codec codec;
  // The lengths are spelled out because the strings contain a NUL, at which a plain literal would
  // end. On the way in the NUL after the carriage return is removed and the line feed is kept.
  EXPECT_EQ(codec.Encode("AT\r"), std::string("AT\r\0", 4));
  EXPECT_EQ(Feed(codec, {std::string("OK\r\0\n", 5)}).data, "OK\r\n");
}

TEST(Rfc2217Codec, AnEndlessSubnegotiationIsDroppedWithoutGrowing) {
  Codec codec;
  Received r;
  // Opens a baud rate answer and leaves it open, so all that follows belongs to the block until
  // 255 240 arrives.
  codec.Receive(B({255, 250, 44, 101}), r.data, r.reply, r.events);
  const std::string junk(100000, 'x');
  // Five million bytes in 50 calls must give one Overflow event in total, not one per call, and
  // none of them may show up as data.
  for (int i = 0; i < 50; ++i) codec.Receive(junk, r.data, r.reply, r.events);
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_EQ(r.events[0].kind, Event::Kind::Overflow);
  EXPECT_EQ(r.data, "");
  // Once it ends, data and answers flow again.
  const Received after = Feed(codec, {B({255, 240}) + "OK" + B({255, 250, 44, 102, 8, 255, 240})});
  EXPECT_EQ(after.data, "OK");
  EXPECT_EQ(after.events, std::vector<Event>{Answer(Command::SetDataSize, 8)});
}

// Inside a block a 255 may be followed by 240, which ends it, or by 255, which stands for one
// byte. Here 253 follows, so the unfinished baud rate is given up, 253 31 is handled as a normal
// request and refused with 252 31, and OK arrives as data.
TEST(Rfc2217Codec, ASubnegotiationCutShortByACommandIsDroppedAndTheCommandTaken) {
  Codec codec;
  const Received r = Feed(codec, {B({255, 250, 44, 101, 0, 255, 253, 31}) + "OK"});
  EXPECT_TRUE(r.events.empty());
  EXPECT_EQ(r.reply, B({255, 252, 31}));
  EXPECT_EQ(r.data, "OK");
}

}  // namespace
}  // namespace k58::rfc2217
