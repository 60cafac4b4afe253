#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Registers.h"
#include "sim/SimConfig.h"

namespace k58::sim {

// The adapter's side of the serial line without any line: bytes in, bytes out.
// Time matters only in download mode, where the caller reports the silence
// that ends a file (FinishDownload).
class SimulatedAdapter {
 public:
  // What the adapter sends for one received line; a slow adapter pauses
  // before each of its bytes.
  struct Output {
    std::string bytes;
    int byteDelayMs = 0;
  };

  // A line that never ends overflows the adapter's command buffer; the excess
  // is dropped as a real adapter would.
  static constexpr std::size_t kMaxLine = 4096;

  explicit SimulatedAdapter(SimConfig config);

  // Reads the state file named in the configuration, if there is one: the
  // stored settings and the firmware version. A missing file leaves the
  // factory settings; an unreadable or malformed one fails with the reason
  // (the caller names the file) and changes nothing.
  bool LoadState(std::string& error);

  // Framing, version, faults and download options change; the registers,
  // charges and call log stay.
  void Reconfigure(const SimConfig& config);
  const SimConfig& Config() const { return config_; }

  // Takes received bytes; returns the answers of every line they completed.
  std::vector<Output> Receive(std::string_view bytes);

  // True while download data has arrived and its final OK is still owed.
  bool AwaitsDownloadEnd() const;
  // The line went quiet after the download: the adapter confirms the file and
  // runs the new firmware, or with failDownload refuses it and keeps only its
  // loader. Either way the state file learns the version.
  Output FinishDownload();
  bool InDownloadMode() const { return downloading_; }
  // Every byte received in download mode, over all downloads.
  const std::string& DownloadedBytes() const { return downloaded_; }

  // Every received line without its CR, download data excluded.
  const std::vector<std::string>& Transcript() const { return transcript_; }
  void ClearTranscript() { transcript_.clear(); }

  // Direct access for tests and tools; values in answer form.
  std::optional<std::string> Value(std::string_view name) const;
  bool SetValue(std::string_view name, std::string_view value);
  std::string LastCharge(int port) const { return lastCharges_.at(port); }
  std::string AccumulatedCharge(int port) const { return accumulatedCharges_.at(port); }
  void SetCharges(int port, std::string last, std::string accumulated);
  const std::vector<std::string>& CallLog() const { return callLog_; }
  void SetCallLog(std::vector<std::string> records) { callLog_ = std::move(records); }
  bool EchoOn() const { return config_.echo; }
  bool VerboseCodes() const { return config_.verboseCodes; }
  // The firmware version as the firmware gates compare it.
  float Version() const;

 private:
  struct Reply {
    enum class Code { Ok, Error, None } code = Code::Ok;
    std::vector<std::string> info;  // information lines, framed CR LF ... CR LF
  };

  Output HandleLine(const std::string& line);
  Reply Execute(std::string_view body);
  Reply ExecuteRegister(const RegisterSpec& spec, std::string_view rest);
  Reply ExecuteCharge(std::string_view body);
  // A call on TEL1 of that many yen: its charges and a log record.
  void MakeCall(int yen);
  Reply ListDataPort() const;
  Reply CallLogReply() const;
  Reply Store();
  bool WriteState() const;
  void FactoryReset();
  bool Supported(const RegisterSpec& spec) const;
  std::string Frame(const Reply& reply) const;

  SimConfig config_;
  std::map<std::string, std::string, std::less<>> values_;
  // The settings as last stored (or read at start): what the state file holds.
  std::map<std::string, std::string, std::less<>> stored_;
  std::array<std::string, 3> lastCharges_;
  std::array<std::string, 3> accumulatedCharges_;
  std::vector<std::string> callLog_;
  std::string pending_;  // bytes of the line being received
  std::vector<std::string> transcript_;
  std::vector<int> faultMatches_;  // per configured fault
  bool downloading_ = false;
  bool noiseSent_ = false;
  std::size_t downloadStart_ = 0;
  std::string downloaded_;
};

}  // namespace k58::sim
