// What comes back on the line after a command: any bytes, from the adapter,
// from a device that is not one, or noise.

#include "FuzzSupport.h"
#include "link/AtAnswer.h"

using namespace k58;
using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the framing and the command; the rest is the answer.
  const AtFraming framing{(bytes[0] & 1) != 0, (bytes[0] & 2) != 0};
  // Bit 2 picks a query or a setting line, independently of the framing bits: a first byte of 5
  // gives the query with the first framing flag on and the second off.
  const std::string line = (bytes[0] & 4) != 0 ? "AT$D2?\r" : "AT$S\r";
  const std::string_view input = fuzz::Bytes(bytes + 1, size - 1);

  AtAnswer whole;
  const std::size_t taken = whole.Feed(input);
  AtAnswer pieces;
  // Feeding stops as soon as the answer is no longer open, so fed counts the bytes used and must
  // equal what the single Feed took.
  std::size_t fed = 0;
  while (fed < input.size() && pieces.Ending() == AtAnswer::State::Open) pieces.Feed(input[fed++]);
  Require(whole.Bytes() == pieces.Bytes() && whole.Ending() == pieces.Ending() && taken == fed,
          "the answer does not depend on how its bytes came");
  Require(whole.Bytes().size() <= AtAnswer::kMaxBytes, "an answer is bounded");
  // The bytes kept are a prefix of the input: leading noise is neither skipped nor rewritten.
  Require(input.substr(0, whole.Bytes().size()) == whole.Bytes(), "the answer is what came");
  Require(whole.Ending() != AtAnswer::State::Open || taken == input.size(),
          "an open answer took every byte");

  // Both judges see the same answer whichever line was picked, so each also meets a command of the
  // other's form.
  const AtOutcome set = SetAnswer(framing, line, whole);
  const AtOutcome query = QueryAnswer(framing, line, whole);
  const bool ok = whole.Ending() == AtAnswer::State::Ok;
  Require((set.kind == AtOutcome::Kind::Ok || set.kind == AtOutcome::Kind::Unexpected) == ok,
          "only an answer ended by OK is judged");
  Require((query.kind == AtOutcome::Kind::Ok || query.kind == AtOutcome::Kind::Unexpected) == ok,
          "only an answer ended by OK is judged");
  if (query.kind == AtOutcome::Kind::Ok) {
    // Strictly shorter, because the OK that ended the answer is not part of the text.
    Require(query.text.size() < whole.Bytes().size(), "the text lies inside the answer");
    Require(whole.Bytes().find(query.text) != std::string::npos, "the text is the answer's");
  }
  // Without echo, whatever passes as an acknowledgement must pass as a query answer too; with echo
  // on, the two may differ.
  if (set.kind == AtOutcome::Kind::Ok)
    Require(query.kind == AtOutcome::Kind::Ok || framing.echoOn,
            "an acknowledgement is also an empty query answer");
  return 0;
}
