#include "settings/AdapterId.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace k58 {
namespace {

std::string_view AfterLast(std::string_view text, char separator) {
  const std::size_t at = text.rfind(separator);
  return at == std::string_view::npos ? text : text.substr(at + 1);
}

// The part of a name that tells one adapter from another.
std::string_view Telling(const AdapterId& adapter) {
  if (!adapter.stableName.empty()) return AfterLast(adapter.stableName, '/');
  if (!adapter.address.empty()) {
    // The views returned here point into the adapter's own strings and hold only as long as those
    // do.
    std::string_view address = adapter.address;
    if (const std::size_t scheme = address.find("://"); scheme != std::string_view::npos)
      address.remove_prefix(scheme + 3);
    return address;
  }
  std::string_view device = adapter.device;
  if (device.starts_with("/dev/")) device.remove_prefix(5);
  return device;
}

std::uint32_t Fnv1a(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// The name the key is made from: the telling part, else "COMn".
std::string WholeName(const AdapterId& adapter) {
  std::string whole(Telling(adapter));
  if (whole.empty() && adapter.com != 0) whole = "COM" + std::to_string(adapter.com);
  return whole;
}

bool KeptInFileName(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
}

// Letters, digits and inner '.' kept; '-' separates the fields of a backup's
// name, so it and every other run of characters become one '_'.
std::string FileNameCharacters(std::string_view whole) {
  std::string key;
  for (const char c : whole) {
    if (KeptInFileName(c) && !(key.empty() && c == '.'))
      key += c;
    else if (!key.empty() && key.back() != '_')
      key += '_';
  }
  while (!key.empty() && key.back() == '_') key.pop_back();
  return key;
}

// All digits would read as a sequence number.
std::string NotOnlyDigits(std::string key) {
  if (!key.empty() &&
      std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return "dev" + key;
  return key;
}

// A key too long keeps its start and a hash of the whole name, so adapters
// that share a long start keep different keys.
std::string CutShort(std::string key, std::string_view whole) {
  if (key.size() <= kAdapterKeyLength) return key;
  char hash[12];
  std::snprintf(hash, sizeof hash, "_%08x", static_cast<unsigned>(Fnv1a(whole)));
  return key.substr(0, kAdapterKeyLength - 9) + hash;
}

}  // namespace

std::string AdapterKey(const AdapterId& adapter) {
  const std::string whole = WholeName(adapter);
  return CutShort(NotOnlyDigits(FileNameCharacters(whole)), whole);
}

std::string AdapterText(const AdapterId& adapter) {
  std::string text = adapter.com != 0 ? "COM" + std::to_string(adapter.com) : std::string();
  const std::string& where = adapter.address.empty() ? adapter.device : adapter.address;
  if (!where.empty()) text += (text.empty() ? "" : " ") + where;
  // An adapter opened by its by-id path has that path as device too, and it is shown once.
  if (!adapter.stableName.empty() && adapter.stableName != where)
    text += (text.empty() ? "(" : " (") + adapter.stableName + ")";
  return text;
}

AdapterId AdapterAsOpened(int com, const std::string& path, const SerialDevicesPresent& present) {
  AdapterId adapter;
  adapter.com = com >= 1 && com <= 9 ? com : 0;
  adapter.device = path;
  if (path.find("://") != std::string::npos) {
    adapter.address = path;
    return adapter;
  }
  if (path.starts_with("/dev/serial/by-id/") || AfterLast(path, '/').starts_with(kDemoLinkName)) {
    adapter.stableName = path;
    return adapter;
  }
  const std::string node = present.Canonical(path);
  for (const FoundDevice& device : present.Find()) {
    if (!device.stableName.empty() && (device.path == node || device.path == path)) {
      adapter.stableName = device.stableName;
      break;
    }
  }
  return adapter;
}

}  // namespace k58
