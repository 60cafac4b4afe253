#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "link/Clock.h"
#include "link/LineObserver.h"

namespace k58 {

// Writes every line sent and received, with the time of day, to a file:
//   10:04:01.250 > AT$A8=1<CR>
//   10:04:01.262 < AT$A8=1<CR><CR><LF>OK<CR><LF>
// Bytes that arrive between two lines sent make one record, stamped with the
// arrival of the first. Control bytes and anything outside printable ASCII
// are written as <CR>, <LF> or <xHH>, so the file stays one record a line.
class LineTrace final : public LineObserver {
 public:
  explicit LineTrace(Clock& clock) : clock_(clock) {}
  ~LineTrace() override;
  LineTrace(const LineTrace&) = delete;
  LineTrace& operator=(const LineTrace&) = delete;

  // Writes to `fd`, which it then owns: a file its owner alone may read (a
  // trace holds telephone numbers), made by the caller. False when the
  // descriptor cannot serve (it is closed then).
  bool Open(int fd, std::string_view program);
  void Close();

  void Note(std::string_view text) override;
  void Sent(std::string_view bytes, bool ok) override;
  void Received(char byte) override;

  // The text of one record's bytes as the trace writes them.
  static std::string Escaped(std::string_view bytes);

 private:
  void FlushReceived();
  void Record(double seconds, char direction, std::string_view text);

  Clock& clock_;
  std::FILE* file_ = nullptr;
  std::string received_;
  double receivedAt_ = 0.0;
};

}  // namespace k58
