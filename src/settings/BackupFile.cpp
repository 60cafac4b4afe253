#include "settings/BackupFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "image/ReadSettingsImage.h"
#include "settings/SettingsCatalog.h"
#include "settings/TextTable.h"

namespace k58 {
namespace {

using Json = nlohmann::ordered_json;
using What = FileFault::What;

// EntryJson writes these names and ReadEntry compares against them, so a changed name makes
// existing backups fail with WrongKind.
constexpr std::array<std::pair<EntryKind, std::string_view>, 5> kKindNames = {{
    {EntryKind::Digit, "digit"},
    {EntryKind::Number, "number"},
    {EntryKind::StrictNumber, "strictNumber"},
    {EntryKind::Text, "text"},
    {EntryKind::Address, "address"},
}};

constexpr std::string_view kTopFields[] = {"format", "version", "date",   "adapter",
                                           "ati3",   "ati4",    "entries"};
// The same list without "adapter", which ReadTop applies as a second check to a version 1 file.
constexpr std::string_view kOldTopFields[] = {"format", "version", "date",
                                              "ati3",   "ati4",    "entries"};
constexpr std::string_view kAdapterFields[] = {"com", "device", "stableName", "address"};

// The words of each fault; {0} is its detail.
constexpr std::pair<What, Bilingual> kFaults[] = {
    {What::TooLarge,
     {"far too large for a backup ({0} bytes)", "バックアップとしては大きすぎます（{0} バイト）"}},
    {What::Syntax, {"not valid JSON ({0})", "JSON として正しくありません（{0}）"}},
    {What::NotAnObject, {"must be an object {...}", "オブジェクト {...} でなければなりません"}},
    {What::UnknownField, {"unknown or repeated field", "不明または重複したフィールドです"}},
    {What::MissingField, {"missing", "ありません"}},
    {What::NotAString, {"must be a text in quotes, not {0}", "文字列でなければなりません（{0}）"}},
    {What::ControlCharacter, {"holds a control character", "制御文字が含まれています"}},
    {What::NotThisFormat,
     {"not a k58ta backup (\"{0}\")", "k58ta のバックアップではありません（\"{0}\"）"}},
    {What::NewerVersion,
     {"written by a newer k58ta (format version {0})",
      "新しい k58ta で作成されています（形式バージョン {0}）"}},
    {What::BadVersion, {"not a format version: {0}", "形式バージョンが正しくありません: {0}"}},
    {What::UnknownRegister, {"no such register", "そのようなレジスタはありません"}},
    {What::DuplicateRegister, {"register given twice", "レジスタが重複しています"}},
    {What::WrongKind, {"the register is of kind \"{0}\"", "このレジスタの種類は \"{0}\" です"}},
    {What::NotAnInteger, {"not a whole number: {0}", "整数ではありません: {0}"}},
    {What::OutOfRange, {"outside the register's range ({0})", "レジスタの範囲外です（{0}）"}},
    {What::NotDigits,
     {"only the digits 0 to 9 are allowed: \"{0}\"", "数字 0～9 以外の文字があります: \"{0}\""}},
    {What::TooLong, {"longer than {0} characters", "{0} 文字を超えています"}},
    {What::TooManyFields, {"more than {0} fields", "フィールドが {0} 個を超えています"}},
};

// A fault found while checking; thrown to the one place that reports it.
struct Found {
  FileFault fault;
};

// Never returns, so a caller may go on as if its condition held, as Field does when it
// dereferences the iterator it has just tested.
[[noreturn]] void Fail(What what, std::string place, std::string detail = {}) {
  throw Found{{what, std::move(place), std::move(detail)}};
}

// A name from the file as JSON would write it, quotes and escapes included.
std::string Quoted(std::string_view name) {
  // The replace handler substitutes invalid UTF-8; the default one would throw while a fault is
  // being worded.
  return Json(std::string(name)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A field by its name when that is a plain word, else quoted, so that an
// empty or odd name is still seen for what it is.
std::string FieldName(std::string_view name) {
  // The cast is needed because isalnum is undefined for negative values, which bytes above 0x7F
  // become where char is signed.
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
  return plain ? std::string(name) : Quoted(name);
}

// The register is quoted even when it is a plain word, while the field goes through FieldName:
// "#ZN" and "address" give entries["#ZN"].address.
std::string EntryAt(std::string_view reg, std::string_view field = {}) {
  std::string place = "entries[" + Quoted(reg) + "]";
  if (!field.empty()) place += "." + FieldName(field);
  return place;
}

// "line 3, column 7" of a byte offset, counting from 1.
std::string LineAndColumn(std::string_view text, std::size_t offset) {
  // An offset past the end is pulled back to the end, so that the column cannot run beyond the
  // last line's text.
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const std::size_t line = std::count(before.begin(), before.end(), '\n') + 1;
  const std::size_t lineStart = before.rfind('\n');
  const std::size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1);
  return "line " + std::to_string(line) + ", column " +
         std::to_string(std::max<std::size_t>(column, 1));
}

// Where the value being read stands, by the key read at each depth of
// objects ({"entries": {"$A8": {"value": ...}}} is "entries", "$A8", "value").
std::string PlaceOfValue(const std::vector<std::string>& keys) {
  if (keys.size() >= 2 && keys[0] == "entries")
    return EntryAt(keys[1], keys.size() >= 3 ? keys[2] : std::string());
  return keys.empty() ? "(the file)" : FieldName(keys.back());
}

std::string WithoutPrefix(const std::string& message, std::string_view end) {
  const auto at = message.find(end);
  return at == std::string::npos ? message : message.substr(at + end.size());
}

// No object of a backup has more fields than the adapter has registers (some
// 130). The reader keeps an object's fields in order at a cost that grows with
// the square of their number, so an object of far more (a file of a hundred
// thousand keys) is refused as soon as it has them; up to the bound, a file
// with a few wrong entries is still told its first wrong one.
std::size_t MostFields() {
  return std::max<std::size_t>(1024, 4 * SettingsImage::Entries().size());
}

// Parses, and notes the first key an object repeats: a JSON reader would
// silently keep only one of them.
Json Parse(std::string_view text) {
  std::vector<std::set<std::string>> seen;
  std::vector<std::string> keys;
  std::optional<FileFault> repeated;
  const std::size_t mostFields = MostFields();
  const Json::parser_callback_t noteKeys = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        seen.emplace_back();
        keys.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        seen.pop_back();
        keys.pop_back();
        break;
      case Json::parse_event_t::key:
        if (seen.back().size() >= mostFields) {
          keys.pop_back();
          Fail(What::TooManyFields, PlaceOfValue(keys), std::to_string(mostFields));
        }
        keys.back() = parsed.get<std::string>();
        if (!seen.back().insert(keys.back()).second && !repeated) {
          repeated = keys.size() == 2 && keys[0] == "entries"
                         ? FileFault{What::DuplicateRegister, EntryAt(keys.back()), {}}
                         : FileFault{What::UnknownField, FieldName(keys.back()), {}};
        }
        break;
      default:
        break;
    }
    return true;
  };
  try {
    Json json = Json::parse(text.begin(), text.end(), noteKeys);
    if (repeated) throw Found{*repeated};
    return json;
  } catch (const Json::parse_error& e) {
    Fail(What::Syntax, LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1),
         WithoutPrefix(e.what(), ": "));
  } catch (const Json::exception& e) {
    // The reader refuses a number beyond any double ("1e999") without saying
    // where; the key it belongs to does.
    Fail(What::Syntax, PlaceOfValue(keys), WithoutPrefix(e.what(), "] "));
  }
}

bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Compared as unsigned, since the bytes of a multi-byte UTF-8 character would otherwise be
    // negative where char is signed and count as below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

std::string ReadString(const Json& value, const std::string& place) {
  if (!value.is_string()) Fail(What::NotAString, place, value.dump());
  std::string text = value.get<std::string>();
  // A file's text ends up on a terminal; nothing in it may steer one.
  if (HasControlCharacter(text)) Fail(What::ControlCharacter, place);
  return text;
}

// The result refers into `object`, which must outlive it. An empty `place` stands for the top
// level, where the name gets no leading dot.
const Json& Field(const Json& object, std::string_view name, const std::string& place) {
  const auto it = object.find(std::string(name));
  if (it == object.end())
    Fail(What::MissingField, place.empty() ? std::string(name) : place + "." + std::string(name));
  return *it;
}

void OnlyFields(const Json& object, std::span<const std::string_view> allowed,
                const std::string& place) {
  for (const auto& [name, value] : object.items()) {
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
      Fail(What::UnknownField, place.empty() ? FieldName(name) : place + "." + FieldName(name));
  }
}

std::size_t Characters(std::string_view text) {
  // Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx): "電話" is six bytes,
  // four of them continuations, and so two characters.
  return std::count_if(text.begin(), text.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

std::string CheckedText(const Json& value, const EntryPlace::Field& field,
                        const std::string& place) {
  std::string text = ReadString(value, place);
  // Digits are checked before the length, so a text that breaks both rules is reported as
  // NotDigits. An empty text passes both.
  if (field.digitsOnly &&
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    Fail(What::NotDigits, place, text);
  // The limit is in characters, not bytes, and 0 means that there is none.
  if (field.maxLength > 0 && Characters(text) > static_cast<std::size_t>(field.maxLength))
    Fail(What::TooLong, place, std::to_string(field.maxLength));
  return text;
}

std::string AllowedValues(const EntryPlace& place) {
  std::string list;
  for (int value : place.values) list += (list.empty() ? "" : ", ") + std::to_string(value);
  return list;
}

std::int16_t CheckedInt(const Json& value, const EntryPlace& place, const std::string& where) {
  constexpr auto kLow = std::numeric_limits<std::int16_t>::min();
  constexpr auto kHigh = std::numeric_limits<std::int16_t>::max();
  // A number written with a fraction or an exponent arrives as a float and is refused even when
  // its value is whole. The test only picks the better message: 70000.0 is out of range, while 1.5
  // and 1.0 are reported as not whole numbers.
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) > kHigh)
      Fail(What::OutOfRange, where, value.dump());
    Fail(What::NotAnInteger, where, value.dump());
  }
  if (!value.is_number_integer()) Fail(What::NotAnInteger, where, value.dump());
  // An unsigned value is compared as unsigned, because 18446744073709551615 read as a signed
  // 64-bit number would become -1 and seem to fit.
  const bool fits = value.is_number_unsigned()
                        ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kHigh)
                        : value.get<std::int64_t>() >= kLow && value.get<std::int64_t>() <= kHigh;
  // This has to come before the narrowing below, which would otherwise cut 65537 down to 1 and let
  // it pass as an allowed value.
  if (!fits) Fail(What::OutOfRange, where, value.dump());
  const auto number = static_cast<std::int16_t>(value.get<std::int64_t>());
  // Only what a dialog can show can be written back through it.
  if (!place.anyValue && !place.values.empty() && !place.values.contains(number))
    Fail(What::OutOfRange, where, AllowedValues(place));
  return number;
}

void ReadEntry(const std::string& reg, const Json& entry, SettingsImage& image) {
  const std::string place = EntryAt(reg);
  // Comes first because KindOf and PlaceOf below look the register up by this name.
  if (!image.Has(reg)) Fail(What::UnknownRegister, place);
  if (!entry.is_object()) Fail(What::NotAnObject, place);
  const EntryKind kind = image.KindOf(reg);
  const std::string kindName = ReadString(Field(entry, "kind", place), place + ".kind");
  // The kind is compared before the remaining fields are, so an entry of the wrong kind is
  // reported as that and not as an unknown field. The detail names the kind the register really
  // has.
  if (kindName != KindName(kind))
    Fail(What::WrongKind, place + ".kind", std::string(KindName(kind)));
  const EntryPlace& rules = PlaceOf(reg);
  if (kind == EntryKind::Address) {
    static constexpr std::string_view kFields[] = {"kind", "address", "subAddress"};
    OnlyFields(entry, kFields, place);
    // Both parts are checked before either reaches the image, so the address and its subaddress
    // change together.
    AddressValue value;
    value.address = CheckedText(Field(entry, "address", place), rules.field, place + ".address");
    value.subAddress =
        CheckedText(Field(entry, "subAddress", place), rules.subField, place + ".subAddress");
    image.Address(reg) = std::move(value);
    return;
  }
  static constexpr std::string_view kFields[] = {"kind", "value"};
  OnlyFields(entry, kFields, place);
  const Json& value = Field(entry, "value", place);
  if (kind == EntryKind::Text) {
    image.Text(reg) = CheckedText(value, rules.field, place + ".value");
  } else {
    image.Int(reg) = CheckedInt(value, rules, place + ".value");
  }
}

// A text of the adapter's, or null where it was not known.
std::string OptionalText(const Json& object, std::string_view name, const std::string& place) {
  const auto it = object.find(std::string(name));
  // A missing field and a null both read as empty. BackupText writes null for an empty text, so
  // the two directions agree.
  if (it == object.end() || it->is_null()) return {};
  return ReadString(*it, place + "." + std::string(name));
}

AdapterId ReadAdapter(const Json& json) {
  if (!json.is_object()) Fail(What::NotAnObject, "adapter");
  OnlyFields(json, kAdapterFields, "adapter");
  AdapterId adapter;
  // When the field is missing or null, `com` keeps the default that AdapterId gives it.
  if (const auto com = json.find("com"); com != json.end() && !com->is_null()) {
    if (!com->is_number_integer()) Fail(What::NotAnInteger, "adapter.com", com->dump());
    // An unsigned number too large for the signed type turns negative here and is still refused by
    // the lower bound.
    if (com->get<std::int64_t>() < 1 || com->get<std::int64_t>() > 9)
      Fail(What::OutOfRange, "adapter.com", "1-9");
    adapter.com = com->get<int>();
  }
  adapter.device = OptionalText(json, "device", "adapter");
  adapter.stableName = OptionalText(json, "stableName", "adapter");
  adapter.address = OptionalText(json, "address", "adapter");
  return adapter;
}

void ReadTop(const Json& json, Backup& read) {
  if (!json.is_object()) Fail(What::NotAnObject, "(the file)");
  OnlyFields(json, kTopFields, "");
  const std::string format = ReadString(Field(json, "format", ""), "format");
  if (format != kBackupFormat) Fail(What::NotThisFormat, "format", format);
  const Json& version = Field(json, "version", "");
  if (!version.is_number_integer()) Fail(What::BadVersion, "version", version.dump());
  // Compared as unsigned before the signed read below, where a number beyond the signed range
  // would turn negative and be reported as BadVersion instead of NewerVersion.
  if (version.is_number_unsigned() &&
      version.get<std::uint64_t>() > static_cast<std::uint64_t>(kBackupVersion))
    Fail(What::NewerVersion, "version", version.dump());
  // Catches zero and negative versions. After it the version lies between kOldestBackupVersion and
  // kBackupVersion, so it fits an int.
  if (version.get<std::int64_t>() < kOldestBackupVersion)
    Fail(What::BadVersion, "version", version.dump());
  read.version = version.get<int>();
  // The first check allowed "adapter" for either version; this one refuses it in a version 1 file
  // as an unknown field.
  if (read.version == 1) OnlyFields(json, kOldTopFields, "");
  if (const auto adapter = json.find("adapter"); adapter != json.end())
    read.adapter = ReadAdapter(*adapter);
  read.date = ReadString(Field(json, "date", ""), "date");
  read.ati3 = ReadString(Field(json, "ati3", ""), "ati3");
  read.ati4 = ReadString(Field(json, "ati4", ""), "ati4");
  const Json& entries = Field(json, "entries", "");
  if (!entries.is_object()) Fail(What::NotAnObject, "entries");
  // Parse has already refused repeated registers, so `present` lists each one once. It is added
  // only after its entry has passed.
  for (const auto& [reg, entry] : entries.items()) {
    ReadEntry(reg, entry, read.image);
    read.present.push_back(reg);
  }
}

Json EntryJson(const SettingsImage& image, std::string_view reg) {
  const EntryKind kind = image.KindOf(reg);
  // ordered_json keeps the order of insertion, so "kind" leads each entry in the file.
  Json entry = {{"kind", KindName(kind)}};
  switch (kind) {
    case EntryKind::Text:
      entry["value"] = image.Text(reg);
      break;
    case EntryKind::Address:
      entry["address"] = image.Address(reg).address;
      entry["subAddress"] = image.Address(reg).subAddress;
      break;
    // Digit, Number and StrictNumber entries all keep their value as an integer.
    default:
      entry["value"] = image.Int(reg);
  }
  return entry;
}

}  // namespace

std::string_view KindName(EntryKind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  // A kind without a row in the table gives an empty name.
  return {};
}

std::string BackupText(const SettingsImage& image, const std::string& date,
                       const AdapterId& adapter) {
  // A path is what the system allowed, not what a backup may hold: what the
  // reader refuses is replaced, so that the file reads back whatever the name.
  const auto textOrNull = [](std::string text) {
    std::replace_if(
        text.begin(), text.end(),
        [](char c) {
          // Testing single bytes cannot damage a multi-byte UTF-8 character, as all its bytes are
          // 0x80 or above.
          return HasControlCharacter({&c, 1});
        },
        '?');
    return text.empty() ? Json() : Json(text);
  };
  // A `com` of 0 stands for an unknown port and is written as null, since ReadAdapter accepts only
  // 1 to 9 as a number.
  const Json from = {{"com", adapter.com != 0 ? Json(adapter.com) : Json()},
                     {"device", textOrNull(adapter.device)},
                     {"stableName", textOrNull(adapter.stableName)},
                     {"address", textOrNull(adapter.address)}};
  Json entries = Json::object();
  for (const EntryPlace& place : EntryPlaces()) {
    // The same image decides both which registers are listed and what they hold: ReadOutFills
    // picks them by its ROM version, and the rest are left out.
    if (ReadOutFills(place.reg, image.RomVersion))
      entries[std::string(place.reg)] = EntryJson(image, place.reg);
  }
  const Json file = {{"format", kBackupFormat}, {"version", kBackupVersion}, {"date", date},
                     {"adapter", from},         {"ati3", image.Ati3},        {"ati4", image.Ati4},
                     {"entries", entries}};
  // An adapter's texts are not always UTF-8; they are kept for reading only.
  return file.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<FileFault> ReadBackup(std::string_view text, const SettingsImage& base,
                                    Backup& backup) {
  // Checked before parsing, so an oversized text costs no memory for a JSON tree. A text of
  // exactly kLargestBackup bytes is still read.
  if (text.size() > kLargestBackup)
    return FileFault{What::TooLarge, "(the file)", std::to_string(text.size())};
  Backup read;
  // Starts from `base`, so a register that the file does not list keeps the value it has there.
  read.image = base;
  try {
    // The parsed tree is a temporary that lives until ReadTop returns, so ReadTop has to copy what
    // it keeps.
    ReadTop(Parse(text), read);
  } catch (const Found& found) {
    // A place can quote a name from the file and a syntax error its bytes;
    // both are printed, so nothing quoted may steer the terminal.
    FileFault fault = found.fault;
    fault.place = k58::Printable(fault.place);
    fault.detail = k58::Printable(fault.detail);
    return fault;
  }
  // Reached only when nothing was thrown, which is what leaves the caller's `backup` untouched on
  // a fault.
  backup = std::move(read);
  return std::nullopt;
}

namespace {

// The JSON reader says what it met in English; in Japanese the words say
// what a person can look for at the place given.
std::string JapaneseSyntaxDetail(std::string_view detail) {
  // These phrases are the JSON library's English wording. If that changes, the search finds
  // nothing and the more general sentences below are used.
  if (detail.find("unexpected end of input") != std::string_view::npos)
    return "ファイルが途中で終わっています";
  if (detail.find("missing closing quote") != std::string_view::npos)
    return "文字列を閉じる \" がありません";
  if (detail.find("number overflow") != std::string_view::npos) return "数値が大きすぎます";
  // What the reader took in last, from the start of the token that failed:
  // its last line is what stands at the place given.
  static constexpr std::string_view kLastRead = "last read: '";
  const std::size_t from = detail.rfind(kLastRead);
  const std::size_t to = detail.rfind('\'');
  if (from == std::string_view::npos || to <= from + kLastRead.size())
    return "書き方が正しくありません";
  std::string_view token = detail.substr(from + kLastRead.size(), to - from - kLastRead.size());
  static constexpr std::string_view kLineBreak = "<U+000A>";
  // The library spells a line break it has read as <U+000A>. From "<U+000A>  x" this keeps "  x",
  // and the loop below strips the spaces to leave "x".
  if (const std::size_t end = token.rfind(kLineBreak); end != std::string_view::npos)
    token.remove_prefix(end + kLineBreak.size());
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  if (token.empty()) return "書き方が正しくありません";
  return "「" + std::string(token) + "」の書き方が正しくありません";
}

}  // namespace

std::string FaultPlace(Language language, const FileFault& fault) {
  if (language != Language::Japanese) return fault.place;
  // Has to match the literal that PlaceOfValue, ReadTop and ReadBackup use for the file as a
  // whole.
  if (fault.place == "(the file)") return "ファイル全体";
  unsigned line = 0, column = 0;
  char rest = 0;
  if (std::sscanf(fault.place.c_str(), "line %u, column %u%c", &line, &column, &rest) == 2)
    return std::to_string(line) + " 行目 " + std::to_string(column) + " 文字目";
  return fault.place;
}

std::string FaultText(Language language, const FileFault& fault) {
  const std::string detail = language == Language::Japanese && fault.what == What::Syntax
                                 ? JapaneseSyntaxDetail(fault.detail)
                                 : fault.detail;
  for (const auto& [what, words] : kFaults) {
    if (what != fault.what) continue;
    return Say(language, words, {detail});
  }
  return {};
}

}  // namespace k58
