// The simulated adapter's line handling: any terminal program can type into
// k58ta-sim, so every byte sequence must leave it answering in its framing,
// holding only values it accepts, and able to store and restore them.
//
// Input: one set-up byte, then the bytes as typed. The set-up byte picks the
// firmware (bits 0-1: 1.60, 1.00, 1.20, 0.00), how the bytes arrive (bits
// 2-4: 1, 2, 3, 7, 16, 64 or 512 at a time, or all at once), whether the
// line goes quiet after each piece (bit 5, which ends a download), whether
// downloads fail (bit 6) and whether the echo starts off (bit 7).

#include <filesystem>
#include <optional>
#include <vector>

#include "FuzzSupport.h"
#include "sim/SimulatedAdapter.h"

using namespace k58;
using namespace k58::sim;
using fuzz::Require;

namespace {

// Every register's value, in the adapter's order.
using Values = std::vector<std::string>;

Values AllValues(const SimulatedAdapter& adapter) {
  Values values;
  values.reserve(AllRegisters().size());
  for (const RegisterSpec& spec : AllRegisters()) {
    std::optional<std::string> value = adapter.Value(spec.name);
    Require(value.has_value(), "every register has a value", spec.name);
    Require(IsValidValue(spec, *value), "the adapter holds only values it accepts",
            spec.name + "=" + *value);
    values.push_back(std::move(*value));
  }
  return values;
}

// CR LF, lines, CR LF before a final code in either form; or nothing.
bool IsFrame(std::string_view frame) {
  if (frame.empty()) return true;
  for (std::string_view code : {"\r\nOK\r\n", "\r\nERROR\r\n", "0\r", "4\r"}) {
    if (!frame.ends_with(code)) continue;
    std::string_view info = frame.substr(0, frame.size() - code.size());
    if (info.empty()) return true;
    if (!info.starts_with("\r\n") || !info.ends_with("\r\n") || info.size() < 4) return false;
    info = info.substr(2, info.size() - 4);
    // The lines between hold no stray CR or LF that would end the answer early.
    for (std::size_t at = 0; (at = info.find_first_of("\r\n", at)) != std::string_view::npos;) {
      if (info.substr(at, 2) != "\r\n") return false;
      at += 2;
    }
    return true;
  }
  return false;
}

bool IsCommand(std::string_view line) {
  while (!line.empty() && (line.front() == '\n' || line.front() == ' ')) line.remove_prefix(1);
  return line.size() >= 2 && (line[0] & ~0x20) == 'A' && (line[1] & ~0x20) == 'T';
}

// Each line completed answers once: its echo, if any, then its frame.
void CheckAnswers(const SimulatedAdapter& adapter, std::size_t linesBefore,
                  const std::vector<SimulatedAdapter::Output>& outputs) {
  const std::vector<std::string>& transcript = adapter.Transcript();
  Require(outputs.size() == transcript.size() - linesBefore, "every completed line answers once");
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const std::string& line = transcript[linesBefore + i];
    Require(line.size() <= SimulatedAdapter::kMaxLine, "a line keeps to the command buffer");
    Require(line.find('\r') == std::string::npos, "a line ends at its CR", line);
    std::string_view frame = outputs[i].bytes;
    if (frame.starts_with(line + "\r")) frame.remove_prefix(line.size() + 1);
    Require(IsFrame(frame), "an answer is framed as the link expects", outputs[i].bytes);
    Require(frame.empty() != IsCommand(line),
            "a command line gets a final code and anything else only its echo", line);
  }
}

SimConfig Configured(unsigned char setup, const std::string& stateFile) {
  static const char* const kVersions[] = {"1.60", "1.00", "1.20", "0.00"};
  SimConfig config;
  config.version = kVersions[setup & 3];
  config.failDownload = (setup & 0x40) != 0;
  config.echo = (setup & 0x80) == 0;
  config.stateFile = stateFile;
  return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::size_t kPieces[] = {1, 2, 3, 7, 16, 64, 512, SIZE_MAX};
  const unsigned char setup = data[0];
  const std::size_t piece = kPieces[(setup >> 2) & 7];
  const bool quietAfterEach = (setup & 0x20) != 0;
  std::string_view typed = fuzz::Bytes(data + 1, size - 1);

  const fuzz::ScopedFolder folder;
  const std::string stateFile = folder.File("adapter.state");
  const SimConfig config = Configured(setup, stateFile);
  SimulatedAdapter adapter(config);

  // A loader knows no settings: nothing typed to it changes one. Only a
  // download's end changes the firmware, so the settings are compared there.
  std::optional<Values> loaderHeld;
  const auto versionMayChange = [&] {
    if (loaderHeld) Require(AllValues(adapter) == *loaderHeld, "a loader changes no setting");
    loaderHeld.reset();
    if (adapter.Version() <= 0.0f) loaderHeld = AllValues(adapter);
  };
  const auto quiet = [&] {
    if (!adapter.AwaitsDownloadEnd()) return;
    Require(IsFrame(adapter.FinishDownload().bytes), "a download ends with a final code");
    versionMayChange();
  };

  versionMayChange();
  while (!typed.empty()) {
    const std::string_view bytes = typed.substr(0, piece);
    typed.remove_prefix(bytes.size());
    const std::size_t lines = adapter.Transcript().size();
    const std::size_t downloaded = adapter.DownloadedBytes().size();
    const bool downloading = adapter.InDownloadMode();

    CheckAnswers(adapter, lines, adapter.Receive(bytes));
    if (downloading)
      Require(adapter.DownloadedBytes().size() == downloaded + bytes.size(),
              "a download takes every byte");
    if (quietAfterEach) quiet();
  }

  // The line goes quiet, the last line is ended, and the settings are stored:
  // a restart from the state file finds them and the firmware unchanged.
  const std::size_t unended = adapter.Transcript().size();
  CheckAnswers(adapter, unended, adapter.Receive("\r"));
  quiet();
  versionMayChange();
  bool stored = false;
  // A download that the last line began still waits for its file: a line
  // typed now would be part of the firmware, not a command.
  if (adapter.Version() > 0.0f && !adapter.InDownloadMode()) {
    const std::size_t lines = adapter.Transcript().size();
    const auto outputs = adapter.Receive("AT$S\r");
    CheckAnswers(adapter, lines, outputs);
    Require(outputs.size() == 1, "AT$S answers");
    stored = outputs[0].bytes.ends_with("\r\nOK\r\n") || outputs[0].bytes.ends_with("0\r");
    Require(stored, "AT$S stores", outputs[0].bytes);
  }
  const Values values = AllValues(adapter);
  if (std::filesystem::exists(stateFile)) {
    SimulatedAdapter restarted(config);
    std::string error;
    Require(restarted.LoadState(error), "the adapter reads back its own state file", error);
    Require(restarted.Config().version == adapter.Config().version,
            "a restart finds the firmware as it was", restarted.Config().version);
    if (stored) Require(AllValues(restarted) == values, "a restart finds the stored settings");
  }
  return 0;
}
