#pragma once

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "image/AnswerValues.h"
#include "image/ReadSettingsImage.h"
#include "settings/SettingsCatalog.h"

namespace k58::test {

// `count` digits, none of them a factory value's pattern.
inline std::string Digits(int count, int start = 9) {
  std::string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + (start + 10 - i % 10) % 10);
  return digits;
}

// The longest text a field takes, or a dozen digits where it sets no limit.
inline std::string FieldText(const EntryPlace::Field& field, int start = 9) {
  return Digits(field.maxLength > 0 ? field.maxLength : 12, start);
}

// An image as an adapter of this version holds it, every entry at a value its
// dialog can write: the largest an integer's controls offer, full-length
// digits in texts. Entries the firmware lacks hold -1 or stay empty.
inline SettingsImage WritableImage(const std::string& version) {
  SettingsImage image;
  image.Ati3 = "ROM Version V" + version;
  image.Ati4 = "QNT MILTO K-58TA";
  image.RomVersion = *answer::VersionFromIdentification(image.Ati3);
  for (const EntryPlace& place : EntryPlaces()) {
    const bool has = ReadOutFills(place.reg, image.RomVersion);
    switch (place.kind) {
      case EntryKind::Text:
        if (has) image.Text(place.reg) = FieldText(place.field);
        break;
      case EntryKind::Address:
        if (has) image.Address(place.reg) = {FieldText(place.field), FieldText(place.subField, 4)};
        break;
      default:
        image.Int(place.reg) = !has ? -1 : place.values.empty() ? 1 : *place.values.rbegin();
    }
  }
  return image;
}

// 2025-01-02 03:04:05 in Japan, whatever the machine's time zone.
inline std::tm FixedLocalTime() {
  std::tm time{};
  time.tm_year = 125;
  time.tm_mon = 0;
  time.tm_mday = 2;
  time.tm_hour = 3;
  time.tm_min = 4;
  time.tm_sec = 5;
  time.tm_gmtoff = 9 * 3600;
  time.tm_zone = "JST";
  return time;
}

// A folder of its own for a test's files, removed afterwards.
class TempFolder {
 public:
  // A folder of its own, never one left by an earlier process: a child that a
  // test ends by a signal leaves its folder behind, and process ids come
  // round again.
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("k58cli_" + std::to_string(::getpid()) + "_XXXXXX"))
            .string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp: " + pattern);
    path_ = pattern;
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(File(name), std::ios::binary) << text;
    return File(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace k58::test
