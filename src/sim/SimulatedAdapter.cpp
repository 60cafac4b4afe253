/*
 * Turns the bytes a host sends into the bytes the adapter answers. Receive() gathers a line up to
 * its CR, HandleLine() applies echo and configured faults, Execute() and its helpers act on the
 * command, and Frame() builds the reply bytes. After the download command, Receive() takes bytes
 * as file data until the caller, seeing AwaitsDownloadEnd(), calls FinishDownload(). Commands
 * change the live settings in values_, while stored_ is the saved copy that WriteState() puts in
 * the state file. LoadState() replaces both, so it belongs before the first command.
 */
#include "sim/SimulatedAdapter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace k58::sim {
namespace {

constexpr std::string_view kStateHeader = "k58ta-sim state 1";
constexpr std::string_view kProductName = "QNT MILTO K-58TA";
// The state file's line for the firmware; no register has this name.
constexpr std::string_view kFirmwareKey = "firmware";
constexpr const char* kLoaderVersion = "0.00";

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

bool IsPort(char c) { return c >= '0' && c <= '2'; }

// Values are kept in one spelling so that a query answers what a later
// comparison expects ("010" is 10, "123/" is "123").
std::string Canonical(const RegisterSpec& spec, std::string_view value) {
  // from_chars() leaves number at 0 when no digits lead the text, so callers check with
  // IsValidValue() first.
  if (spec.kind == RegisterSpec::Kind::Number) {
    int number = 0;
    std::from_chars(value.data(), value.data() + value.size(), number);
    return std::to_string(number);
  }
  if (spec.kind == RegisterSpec::Kind::Address && value.ends_with('/')) {
    return std::string(value.substr(0, value.size() - 1));
  }
  return std::string(value);
}

// Case does not matter. A pattern ending in * matches by prefix: "at$n*" matches "AT$N1=5", and
// "*" alone matches any line. Without the star the whole line must be equal.
bool MatchesFault(const Fault& fault, std::string_view line) {
  const std::string pattern = Upper(fault.command);
  const std::string upperLine = Upper(line);
  if (upperLine == pattern) return true;
  return pattern.ends_with('*') && upperLine.starts_with(pattern.substr(0, pattern.size() - 1));
}

}  // namespace

// config_ is declared, and so initialised, first; the other members read it because the parameter
// has been moved from. Each register gets an entry here, which later at() lookups rely on.
SimulatedAdapter::SimulatedAdapter(SimConfig config)
    : config_(std::move(config)),
      lastCharges_(config_.lastCharges),
      accumulatedCharges_(config_.accumulatedCharges),
      callLog_(config_.callLog),
      faultMatches_(config_.faults.size(), 0) {
  for (const RegisterSpec& spec : AllRegisters()) values_[spec.name] = spec.factory;
  stored_ = values_;
}

// Echo and result code form are part of the configuration, so this also overrides what ATE and ATV
// commands have set.
void SimulatedAdapter::Reconfigure(const SimConfig& config) {
  config_ = config;
  faultMatches_.assign(config_.faults.size(), 0);
}

float SimulatedAdapter::Version() const {
  // As the firmware reads its own version: the number it starts with, in
  // the C locale whatever the program's ("1.60" is never 1).
  const std::string& text = config_.version;
  // from_chars() does not skip blanks, so they are passed by hand; min() turns the npos of a blank
  // text into its end. "1.60 b" gives 1.6, text without a number 0.
  const std::size_t first = std::min(text.find_first_not_of(" \t"), text.size());
  float version = 0.0f;
  const auto [end, ec] = std::from_chars(text.data() + first, text.data() + text.size(), version);
  return ec == std::errc() ? version : 0.0f;
}

bool SimulatedAdapter::Supported(const RegisterSpec& spec) const {
  return Version() >= spec.minVersion;
}

std::optional<std::string> SimulatedAdapter::Value(std::string_view name) const {
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool SimulatedAdapter::SetValue(std::string_view name, std::string_view value) {
  const RegisterSpec* spec = FindRegister(name);
  if (!spec || !IsValidValue(*spec, value)) return false;
  values_[spec->name] = Canonical(*spec, value);
  return true;
}

void SimulatedAdapter::SetCharges(int port, std::string last, std::string accumulated) {
  lastCharges_.at(port) = std::move(last);
  accumulatedCharges_.at(port) = std::move(accumulated);
}

std::vector<SimulatedAdapter::Output> SimulatedAdapter::Receive(std::string_view bytes) {
  std::vector<Output> outputs;
  bool downloadData = false;
  for (char c : bytes) {
    // Tested for each byte, because file data may follow the download command in the same call:
    // HandleLine() sets downloading_, and the very next byte belongs to the file.
    if (downloading_) {
      downloaded_ += c;
      downloadData = true;
      continue;
    }
    if (c != '\r') {
      // The CR still ends an overlong line, so 5000 characters before it are handled as the first
      // 4096.
      if (pending_.size() < kMaxLine) pending_ += c;
      continue;
    }
    std::string line;
    line.swap(pending_);
    line += c;
    outputs.push_back(HandleLine(line));
  }
  if (downloadData && config_.byteDuringDownload && !noiseSent_) {
    noiseSent_ = true;
    outputs.push_back({"*", 0});
  }
  return outputs;
}

bool SimulatedAdapter::AwaitsDownloadEnd() const {
  // downloaded_ grows across downloads, so only bytes past the mark count. After an earlier file
  // of 500 bytes the mark is 500, and silence before byte 501 ends nothing.
  return downloading_ && downloaded_.size() > downloadStart_;
}

SimulatedAdapter::Output SimulatedAdapter::FinishDownload() {
  downloading_ = false;
  Reply reply;
  if (config_.failDownload) {
    // This version parses to 0, so Execute() refuses register commands but still accepts AT&#K58
    // for another download.
    config_.version = kLoaderVersion;
    reply.code = Reply::Code::Error;
  } else {
    if (!config_.updatedVersion.empty()) config_.version = config_.updatedVersion;
    // Unlike AT&F, this also resets registers marked keptByReset, and the saved copy with them.
    // Without it, WriteState() saves the old stored_ with the version, and live changes not yet
    // stored stay out of the file.
    if (config_.resetOnUpdate) {
      for (const RegisterSpec& spec : AllRegisters()) values_[spec.name] = spec.factory;
      stored_ = values_;
    }
  }
  // The firmware lives in flash: a restart finds it as the download left it.
  WriteState();
  return {Frame(reply), 0};
}

// Echo is settled before the command runs, so ATE0 is itself still echoed, while ATE1 sent with
// echo off is not.
SimulatedAdapter::Output SimulatedAdapter::HandleLine(const std::string& line) {
  const std::string command = line.substr(0, line.size() - 1);
  transcript_.push_back(command);
  // The echo leaves as the bytes arrive, before the adapter looks at the line.
  const std::string echo = config_.echo ? line : std::string();

  const Fault* injected = nullptr;
  int delayMs = 0;
  for (std::size_t i = 0; i < config_.faults.size(); ++i) {
    const Fault& fault = config_.faults[i];
    if (!MatchesFault(fault, command)) continue;
    // Counts a match even when another fault is already chosen. With nth 2 the first match passes,
    // the second triggers and later ones pass again; nth 0 triggers each time.
    ++faultMatches_[i];
    if (fault.nth != 0 && faultMatches_[i] != fault.nth) continue;
    // A delay combines with an Error or Garbage fault, and the longest wins: 5 and 20 ms give 20.
    // Among the other faults the first listed wins.
    if (fault.action == Fault::Action::Slow) {
      delayMs = std::max(delayMs, fault.delayMs);
    } else if (!injected) {
      injected = &fault;
    }
  }
  // Silence, Error and Garbage return before Execute(), so the command changes no setting; Mute
  // lets it run and then withholds echo and answer.
  if (injected) {
    switch (injected->action) {
      case Fault::Action::Silence:
        return {std::string(), 0};
      case Fault::Action::Error:
        return {echo + Frame(Reply{Reply::Code::Error, {}}), delayMs};
      case Fault::Action::Garbage:
        return {echo + injected->garbage, delayMs};
      case Fault::Action::Slow:
      case Fault::Action::Mute:
        break;
    }
  }
  const bool mute = injected && injected->action == Fault::Action::Mute;

  std::string_view text = command;
  while (!text.empty() && (text.front() == '\n' || text.front() == ' ')) text.remove_prefix(1);
  // Values are raised to upper case along with the command, so registers set over the line hold
  // capitals. Execute() gets a view into this string, which must outlive the call.
  const std::string upper = Upper(text);
  // Anything that is not a command is typed noise: echoed, never answered.
  if (!upper.starts_with("AT")) return {mute ? std::string() : echo, delayMs};
  const Reply reply = Execute(std::string_view(upper).substr(2));
  if (mute) return {std::string(), 0};
  return {echo + Frame(reply), delayMs};
}

SimulatedAdapter::Reply SimulatedAdapter::Execute(std::string_view body) {
  using Code = Reply::Code;
  if (body.empty()) return {};
  // The commands from here to the download are tested before the version, so they also work with
  // the loader alone.
  if (body == "I3") return {Code::Ok, {"ATI3 = ROM Version V" + config_.version}};
  if (body == "I4") return {Code::Ok, {"ATI4 = " + std::string(kProductName)}};
  if (body == "E0" || body == "E1") {
    config_.echo = body == "E1";
    return {};
  }
  if (body == "V0" || body == "V1") {
    config_.verboseCodes = body == "V1";
    return {};
  }
  if (body == "&#K58") {
    downloading_ = true;
    noiseSent_ = false;
    downloadStart_ = downloaded_.size();
    return {};
  }
  // An unfinished update leaves only the loader, which knows nothing else.
  if (Version() <= 0.0f) return {Code::Error, {}};
  if (body == "&F") {
    FactoryReset();
    return {};
  }
  if (body == "$S") return Store();
  if (body == "$N0" || body == "$N0?") return ListDataPort();
  if (body == "\\H0") return CallLogReply();
  if (body == "%Z") {
    callLog_.clear();
    return {};
  }
  if (body.starts_with("\\Y") || body.starts_with("\\C")) return ExecuteCharge(body);
  if (const RegisterSpec* spec = MatchRegister(body)) {
    return ExecuteRegister(*spec, body.substr(spec->name.size()));
  }
  return {Code::Error, {}};
}

SimulatedAdapter::Reply SimulatedAdapter::ExecuteRegister(const RegisterSpec& spec,
                                                          std::string_view rest) {
  using Code = Reply::Code;
  using Kind = RegisterSpec::Kind;
  using ClearForm = RegisterSpec::ClearForm;
  const Reply refused{Code::Error, {}};
  if (!Supported(spec)) return refused;
  if (rest == "?") return {Code::Ok, {"AT" + spec.name + " = " + values_[spec.name]}};

  if (spec.kind == Kind::Number) {
    std::string_view value = rest;
    if (spec.setForm == RegisterSpec::SetForm::Equals) {
      if (!rest.starts_with('=')) return refused;
      value.remove_prefix(1);
    }
    if (!IsValidValue(spec, value)) return refused;
    values_[spec.name] = Canonical(spec, value);
    return {};
  }

  const bool clear = (spec.clearForm == ClearForm::Direct && rest == "#") ||
                     (spec.clearForm == ClearForm::AfterEquals && rest == "=#");
  if (clear) {
    values_[spec.name].clear();
    return {};
  }
  // A bare "=" is refused and does not empty the register; that takes the clear form its
  // specification names.
  if (!rest.starts_with('=') || rest.size() < 2) return refused;
  const std::string_view value = rest.substr(1);
  if (!IsValidValue(spec, value)) return refused;
  values_[spec.name] = Canonical(spec, value);
  return {};
}

SimulatedAdapter::Reply SimulatedAdapter::ExecuteCharge(std::string_view body) {
  using Code = Reply::Code;
  // body[0] is the backslash, so body[2] is the port digit: \Y1 reads port 1. \C has a fourth
  // character, so \C10 reads port 1's total and \C11 zeroes it.
  if (body.size() == 3 && body[1] == 'Y' && IsPort(body[2])) {
    return {Code::Ok, {"AT" + std::string(body) + " = " + lastCharges_[body[2] - '0']}};
  }
  if (body.size() == 4 && body[1] == 'C' && IsPort(body[2])) {
    std::string& accumulated = accumulatedCharges_[body[2] - '0'];
    if (body[3] == '0') {
      // The reply is built before MakeCall(), which charges port 1, not port 2. With callYen 30
      // and port 1 at 100, AT\C20 moves port 1 to 130, as the next AT\C10 reports.
      Reply reply{Code::Ok, {"AT" + std::string(body) + " = " + accumulated}};
      if (body[2] == '2' && config_.callYen > 0) MakeCall(config_.callYen);
      return reply;
    }
    if (body[3] == '1') {
      accumulated = "0";
      return {};
    }
  }
  return {Code::Error, {}};
}

void SimulatedAdapter::MakeCall(int yen) {
  std::string& accumulated = accumulatedCharges_[1];
  long long total = std::atoll(accumulated.c_str());
  accumulated = std::to_string(total + yen);
  lastCharges_[1] = std::to_string(yen);
  char record[80];
  // The remainders keep number and minute at two digits, so the columns stay aligned. With 60
  // records present the new one is 61 at 10:00:00; the hundredth is numbered 00.
  std::snprintf(record, sizeof record, "%02zu 12/03 10:%02zu:00 TEL1 OUT 0312345678           00:01:00 %6d",
                (callLog_.size() + 1) % 100, callLog_.size() % 60, yen);
  callLog_.emplace_back(record);
}

SimulatedAdapter::Reply SimulatedAdapter::ListDataPort() const {
  Reply reply;
  for (const RegisterSpec& spec : AllRegisters()) {
    if (spec.name.starts_with("$N") && Supported(spec)) {
      reply.info.push_back("AT" + spec.name + " = " + values_.at(spec.name));
    }
  }
  return reply;
}

SimulatedAdapter::Reply SimulatedAdapter::CallLogReply() const {
  Reply reply;
  reply.info.push_back("AT\\H0 =");
  reply.info.insert(reply.info.end(), callLog_.begin(), callLog_.end());
  return reply;
}

SimulatedAdapter::Reply SimulatedAdapter::Store() {
  // WriteState() writes stored_, so that has to be replaced first; the copy puts it back when
  // writing fails. With no state file configured, storing succeeds in memory alone.
  const auto before = stored_;
  stored_ = values_;
  if (WriteState()) return {};
  stored_ = before;
  return {Reply::Code::Error, {}};
}

bool SimulatedAdapter::WriteState() const {
  if (config_.stateFile.empty()) return true;
  // Written beside the old file and renamed over it, so that a failed write
  // never leaves half a state behind.
  const std::string temporary = config_.stateFile + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << kStateHeader << '\n' << kFirmwareKey << '=' << config_.version << '\n';
    for (const RegisterSpec& spec : AllRegisters())
      out << spec.name << '=' << stored_.at(spec.name) << '\n';
    // Flushing brings out errors such as a full disk before the check; stream errors stick, so one
    // test covers the writes above.
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), config_.stateFile.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool SimulatedAdapter::LoadState(std::string& error) {
  if (config_.stateFile.empty()) return true;
  std::error_code absent;
  if (!std::filesystem::exists(config_.stateFile, absent) && !absent) return true;
  // A FIFO under the name would hold the program that runs the adapter (the
  // demo's windows); a state file is a few kilobytes.
  constexpr std::uintmax_t kLargestState = 1 << 20;
  std::error_code odd;
  // Checked before the open, since opening a FIFO for reading waits for a writer. A failed size
  // query returns the largest uintmax_t value and is therefore refused too.
  if (std::filesystem::exists(config_.stateFile, odd) &&
      (!std::filesystem::is_regular_file(config_.stateFile, odd) ||
       std::filesystem::file_size(config_.stateFile, odd) > kLargestState)) {
    error = "not a state file of k58ta-sim";
    return false;
  }
  std::ifstream in(config_.stateFile, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  std::string line;
  if (!std::getline(in, line) || line != kStateHeader) {
    error = "not a state file of k58ta-sim";
    return false;
  }
  // Lines are parsed into copies, so an error further down leaves the members untouched. Registers
  // the file does not mention keep their present value.
  std::map<std::string, std::string, std::less<>> loaded = values_;
  std::string version = config_.version;
  for (int number = 2; std::getline(in, line); ++number) {
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    if (equals == kFirmwareKey.size() && line.starts_with(kFirmwareKey) &&
        line.size() > equals + 1) {
      version = line.substr(equals + 1);
      continue;
    }
    const RegisterSpec* spec = equals == std::string::npos
                                   ? nullptr
                                   : FindRegister(std::string_view(line).substr(0, equals));
    const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
    if (!spec || !IsValidValue(*spec, value)) {
      error = "line " + std::to_string(number) + " is not a valid setting: " + line;
      return false;
    }
    loaded[spec->name] = Canonical(*spec, value);
  }
  values_ = std::move(loaded);
  stored_ = values_;
  config_.version = version;
  return true;
}

// Resets live values only; stored_ and the state file keep the old settings until the next AT$S.
void SimulatedAdapter::FactoryReset() {
  for (const RegisterSpec& spec : AllRegisters()) {
    if (!spec.keptByReset) values_[spec.name] = spec.factory;
  }
  // The call log is kept; the charge counters are not among what survives.
  lastCharges_.fill("0");
  accumulatedCharges_.fill("0");
  config_.verboseCodes = true;
}

// With verbose codes a one-line answer X becomes CR LF X CR LF, then CR LF OK CR LF; with numeric
// codes the second part is 0 CR. Errors put ERROR or 4 there.
std::string SimulatedAdapter::Frame(const Reply& reply) const {
  std::string bytes;
  if (!reply.info.empty()) {
    // Information text is framed CR LF ... CR LF in both code forms.
    bytes += "\r\n";
    for (std::size_t i = 0; i < reply.info.size(); ++i) {
      if (i > 0) bytes += "\r\n";
      bytes += reply.info[i];
    }
    bytes += "\r\n";
  }
  switch (reply.code) {
    case Reply::Code::Ok:
      bytes += config_.verboseCodes ? "\r\nOK\r\n" : "0\r";
      break;
    case Reply::Code::Error:
      bytes += config_.verboseCodes ? "\r\nERROR\r\n" : "4\r";
      break;
    case Reply::Code::None:
      break;
  }
  return bytes;
}

}  // namespace k58::sim
