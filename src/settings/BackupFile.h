#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/SettingsImage.h"
#include "language/Language.h"
#include "settings/AdapterId.h"

// The backup file: the adapter's settings as JSON, one entry per register
// with its kind, next to the identification texts, the date and the adapter
// it came from (since version 2; a null field was not known).
//
//   {"format": "k58ta-settings", "version": 2, "date": "...",
//    "adapter": {"com": 3, "device": "/dev/ttyUSB0",
//                "stableName": "/dev/serial/by-id/usb-...", "address": null},
//    "ati3": "ROM Version V1.60", "ati4": "...",
//    "entries": {"$A8": {"kind": "digit", "value": 1},
//                "$E1": {"kind": "text", "value": "0312345678"},
//                "#ZN": {"kind": "address", "address": "123", "subAddress": "45"}, ...}}
//
// A file is outside input: everything in it is checked before any of it is
// used, against what the dialogs that write each entry can show.
namespace k58 {

inline constexpr std::string_view kBackupFormat = "k58ta-settings";
inline constexpr int kBackupVersion = 2;
// Files of version 1, without the adapter, are still read.
inline constexpr int kOldestBackupVersion = 1;
// A backup is a few kilobytes; anything far beyond is not one.
inline constexpr std::size_t kLargestBackup = 1 << 20;

// The file's text for an image read from an adapter: every entry its
// firmware has, in the dialogs' order. `date` is written as given.
std::string BackupText(const SettingsImage& image, const std::string& date,
                       const AdapterId& adapter = {});

// The first thing wrong with a file, and where.
struct FileFault {
  enum class What {
    TooLarge,
    Syntax,
    NotAnObject,
    UnknownField,
    MissingField,
    NotAString,
    ControlCharacter,
    NotThisFormat,
    NewerVersion,
    BadVersion,
    UnknownRegister,
    DuplicateRegister,
    WrongKind,
    NotAnInteger,
    OutOfRange,
    NotDigits,
    TooLong,
    TooManyFields,
  } what;
  std::string place;   // `entries["$A8"].value`, or "line 3, column 7" for a syntax error
  std::string detail;  // what was found or what is allowed, when that helps
};

struct Backup {
  int version = kBackupVersion;
  std::string date;
  AdapterId adapter;  // nothing known for version 1
  std::string ati3;
  std::string ati4;
  // `base` with every entry of the file in place of its own.
  SettingsImage image;
  // The registers the file holds, in its order.
  std::vector<std::string> present;
};

// Reads a backup over `base`. On a fault `backup` is left as it was.
std::optional<FileFault> ReadBackup(std::string_view text, const SettingsImage& base,
                                    Backup& backup);

// What is wrong with a backup file, in words (without the place).
std::string FaultText(Language language, const FileFault& fault);
// Where it is: the place in that language ("3 行目 7 文字目" for a syntax
// error); a field's JSON path stays as the file spells it.
std::string FaultPlace(Language language, const FileFault& fault);

// The file's kind name of an entry kind ("digit", "number", "strictNumber",
// "text", "address").
std::string_view KindName(EntryKind kind);

}  // namespace k58
