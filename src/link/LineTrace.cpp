/*
 * Turns port traffic into time-stamped text records. Received bytes gather in received_ until the
 * next Note, Sent or Close writes them as one record, so the file keeps the order in which things
 * happened. Without an open file, Record drops what it is given.
 */
#include "link/LineTrace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

namespace k58 {
namespace {

std::string TimeOfDay(double seconds) {
  // Rounding to whole milliseconds before splitting lets a carry run through: 59.9996 s becomes
  // 60000 ms and prints as 00:01:00.000, not as second 60.
  const long long ms = std::llround(seconds * 1000.0);
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3600000 % 24,
                ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  return text;
}

}  // namespace

LineTrace::~LineTrace() { Close(); }

bool LineTrace::Open(int fd, std::string_view program) {
  // An earlier trace is finished first, with the bytes it still holds.
  Close();
  if (fd < 0) return false;
  // A failed fdopen leaves the descriptor open, and this object owns it by now, so it is closed
  // here.
  if (!(file_ = ::fdopen(fd, "w"))) {
    ::close(fd);
    return false;
  }
  const std::time_t now = clock_.CalendarNow();
  std::tm local{};
  localtime_r(&now, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  std::fprintf(file_, "# %.*s trace, started %s; > sent, < received, ! event\n",
               static_cast<int>(program.size()), program.data(), date);
  std::fflush(file_);
  return true;
}

void LineTrace::Close() {
  if (!file_) return;
  // Must come before fclose: the last bytes received have no later line to push them out.
  FlushReceived();
  std::fclose(file_);
  file_ = nullptr;
}

std::string LineTrace::Escaped(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      text += "<CR>";
    } else if (c == '\n') {
      // A received '<' is written as <x3C>, so the literal text "<CR>" cannot pass for a carriage
      // return.
      text += "<LF>";
    } else if (byte < 0x20 || byte >= 0x7F || c == '<') {
      char hex[16];
      std::snprintf(hex, sizeof hex, "<x%02X>", byte);
      text += hex;
    } else {
      text += c;
    }
  }
  return text;
}

void LineTrace::Record(double seconds, char direction, std::string_view text) {
  if (!file_) return;
  std::fprintf(file_, "%s %c %.*s\n", TimeOfDay(seconds).c_str(), direction,
               static_cast<int>(text.size()), text.data());
  // A trace is read after something went wrong, perhaps after a crash.
  std::fflush(file_);
}

void LineTrace::FlushReceived() {
  if (received_.empty()) return;
  Record(receivedAt_, '<', Escaped(received_));
  received_.clear();
}

void LineTrace::Note(std::string_view text) {
  // Earlier input goes out first, under its own earlier time.
  FlushReceived();
  Record(clock_.SecondsSinceMidnight(), '!', text);
}

void LineTrace::Sent(std::string_view bytes, bool ok) {
  FlushReceived();
  std::string text = Escaped(bytes);
  if (!ok) text += " [write failed]";
  Record(clock_.SecondsSinceMidnight(), '>', text);
}

void LineTrace::Received(char byte) {
  if (received_.empty()) receivedAt_ = clock_.SecondsSinceMidnight();
  received_ += byte;
}

}  // namespace k58
