// The backup file: what a backup holds, and every way a file from outside can
// be wrong, each named with its place before anything of it is used.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "SettingsFixtures.h"
#include "image/ReadSettingsImage.h"
#include "settings/BackupFile.h"
#include "settings/SettingsCatalog.h"
#include "settings/TextTable.h"

namespace k58 {
namespace {

using Json = nlohmann::ordered_json;
using What = FileFault::What;

// The round trip is checked for two firmware versions because the set of entries depends on the
// version: ReadOutFills decides for each catalog entry whether the file must hold it, and the test
// demands both directions, present when the firmware has it and absent when it has not.
TEST(BackupFile, HoldsEveryEntryTheFirmwareHasAndReadsBackTheSame) {
  for (const char* version : {"1.00", "1.60"}) {
    SCOPED_TRACE(version);
    const SettingsImage image = test::WritableImage(version);
    const std::string text = BackupText(image, "2025-01-02T03:04:05+0900");

    Backup backup;
    // The base is a default-built image, not the one backed up, so whatever the comparisons below
    // find set by WritableImage has come out of the text.
    ASSERT_EQ(ReadBackup(text, SettingsImage(), backup), std::nullopt);
    EXPECT_EQ(backup.date, "2025-01-02T03:04:05+0900");
    EXPECT_EQ(backup.ati3, image.Ati3);
    EXPECT_EQ(backup.ati4, image.Ati4);
    // Counts the entries the firmware has, for the size check after the loop. The search in the
    // loop stops at the first match, so a register listed twice in `present`, or one outside the
    // catalog, would show up just in that count.
    std::size_t held = 0;
    for (const EntryDefinition& entry : SettingsImage::Entries()) {
      const bool has = ReadOutFills(entry.reg, image.RomVersion);
      const bool inFile = std::find(backup.present.begin(), backup.present.end(), entry.reg) !=
                          backup.present.end();
      EXPECT_EQ(inFile, has) << entry.reg;
      if (has) {
        EXPECT_TRUE(backup.image.SameValue(image, entry.reg)) << entry.reg;
      }
      held += has;
    }
    EXPECT_EQ(backup.present.size(), held);
  }
}

// Reading is a merge: entries in the file replace those of the base image, and entries the file
// lacks keep the base's value. Both registers are set to known values so that each outcome can be
// told apart.
TEST(BackupFile, TakesOnlyItsOwnEntriesOverTheBase) {
  SettingsImage base = test::WritableImage("1.60");
  base.Int("$A8") = 0;
  base.Int("$A30") = 1;
  Json file = Json::parse(BackupText(test::WritableImage("1.00"), "d"));
  // The base holds 0 here and the file now holds 1, whatever WritableImage put there, so the 1
  // expected below can come from the file alone.
  file["entries"]["$A8"]["value"] = 1;
  Backup backup;
  ASSERT_EQ(ReadBackup(file.dump(), base, backup), std::nullopt);
  EXPECT_EQ(backup.image.Int("$A8"), 1);
  EXPECT_EQ(backup.image.Int("$A30"), 1);  // not in a 1.00 backup: the base's
}

TEST(BackupFile, AnAdaptersTextThatIsNotUtf8IsKeptReadable) {
  SettingsImage image = test::WritableImage("1.60");
  // JSON text has to be UTF-8, and 0x83 cannot begin a UTF-8 character, so these bytes cannot go
  // into the file as they are. The test pins just the ASCII part before them and leaves open what
  // stands in for the rest.
  image.Ati4 = "K-58TA \x83\x65\x83\x58\x83\x67";  // Shift-JIS
  Backup backup;
  ASSERT_EQ(ReadBackup(BackupText(image, "d"), SettingsImage(), backup), std::nullopt);
  EXPECT_TRUE(backup.ati4.starts_with("K-58TA ")) << backup.ati4;
}

// One row of the table below. `make` is given the text of a sound backup and returns the text to
// read; `what` must match exactly, while `place` may stop early, as "line " does where the exact
// position depends on the layout of the backup.
struct HostileCase {
  const char* name;
  std::function<std::string(const std::string& sound)> make;
  What what;
  std::string place;  // a prefix of the fault's place
};

// A sound backup changed in one place.
std::function<std::string(const std::string&)> Changed(std::function<void(Json&)> change) {
  // The change is captured by value because the returned function is kept in the table and runs
  // long after this call has ended. Each run parses the sound text anew, so no case sees another's
  // change.
  return [change](const std::string& sound) {
    Json file = Json::parse(sound);
    change(file);
    return file.dump(1);
  };
}

// For files that owe nothing to a sound backup, whose text is ignored. The parameter is a
// std::string so that a text can contain a NUL: the case with one passes its length, 20, since a
// plain C string would end after k58.
std::function<std::string(const std::string&)> Literal(std::string text) {
  return [text](const std::string&) { return text; };
}

// Replaces the entry as a whole, or adds it when the backup has none of that name, as with "$Q1".
// Fields left out of `entry` are therefore missing from the file, which is how the cases for a
// missing kind or value are made.
std::function<std::string(const std::string&)> Entry(const char* reg, Json entry) {
  return Changed([reg, entry](Json& file) { file["entries"][reg] = entry; });
}

// Each row should have one fault, or rely on the order in which faults are found, since the first
// is what gets reported. A row for a bad value has to give the register's right kind, or WrongKind
// would come first.
const HostileCase kHostile[] = {
    {"empty", Literal(""), What::Syntax, "line 1, column 1"},
    {"cut short", [](const std::string& s) { return s.substr(0, s.size() / 2); }, What::Syntax,
     "line "},
    {"raw NUL in a text", Literal(std::string("{\"format\": \"k58\0ta\"}", 20)), What::Syntax,
     "line 1, column "},
    {"nested without end", Literal(std::string(100000, '[')), What::Syntax, "line 1"},
    {"a list, not an object", Literal("[1, 2]"), What::NotAnObject, "(the file)"},
    {"far too large", Literal(std::string(kLargestBackup + 1, ' ')), What::TooLarge, "(the file)"},
    {"another format", Changed([](Json& f) { f["format"] = "something-else"; }),
     What::NotThisFormat, "format"},
    {"format missing", Changed([](Json& f) { f.erase("format"); }), What::MissingField, "format"},
    {"a newer format version", Changed([](Json& f) { f["version"] = 3; }), What::NewerVersion,
     "version"},
    {"an adapter in a version 1 file", Changed([](Json& f) { f["version"] = 1; }),
     What::UnknownField, "adapter"},
    {"adapter a text", Changed([](Json& f) { f["adapter"] = "COM1"; }), What::NotAnObject,
     "adapter"},
    {"adapter's COM number beyond 9", Changed([](Json& f) { f["adapter"]["com"] = 10; }),
     What::OutOfRange, "adapter.com"},
    {"unknown field of the adapter", Changed([](Json& f) { f["adapter"]["serial"] = "x"; }),
     What::UnknownField, "adapter.serial"},
    {"terminal escape in the adapter's device",
     Changed([](Json& f) { f["adapter"]["device"] = "/dev/tty\x1b[2J"; }), What::ControlCharacter,
     "adapter.device"},
    {"version as text", Changed([](Json& f) { f["version"] = "1"; }), What::BadVersion, "version"},
    {"version zero", Changed([](Json& f) { f["version"] = 0; }), What::BadVersion, "version"},
    {"unknown field", Changed([](Json& f) { f["comment"] = "hi"; }), What::UnknownField, "comment"},
    {"entries missing", Changed([](Json& f) { f.erase("entries"); }), What::MissingField,
     "entries"},
    {"entries a list", Changed([](Json& f) { f["entries"] = Json::array(); }), What::NotAnObject,
     "entries"},
    {"terminal escape in a text", Changed([](Json& f) { f["ati4"] = "\x1b[2J"; }),
     What::ControlCharacter, "ati4"},
    {"date a number", Changed([](Json& f) { f["date"] = 20250102; }), What::NotAString, "date"},
    {"unknown register", Entry("$Q1", {{"kind", "digit"}, {"value", 0}}), What::UnknownRegister,
     "entries[\"$Q1\"]"},
    {"terminal escape in a register's name", Entry("\x1b]0;x\x07", {{"kind", "digit"}}),
     What::UnknownRegister, "entries[\"\\u001b]0;x\\u0007\"]"},
    {"C1 control in a field's name",
     Changed([](Json& f) { f[std::string("\xC2\x9B") + "2J"] = 1; }), What::UnknownField,
     "\"?2J\""},
    {"a field with no name", Changed([](Json& f) { f[""] = 1; }), What::UnknownField, "\"\""},
    {"an entry's field with no name", Entry("$A8", {{"kind", "digit"}, {"value", 1}, {"", 1}}),
     What::UnknownField, "entries[\"$A8\"].\"\""},
    {"a byte that is not UTF-8", Literal("{\"format\": \"k58ta\xFF\x1b[2J\"}"), What::Syntax,
     "line 1, column "},
    {"register twice",
     [](const std::string& s) {
       // A Json object holds a key once, so the repetition has to be made in the text. The quotes
       // are part of the search, which keeps it from stopping at a longer name that begins with
       // $A8.
       const std::size_t at = s.find("\"$A8\"");
       return s.substr(0, at) + "\"$A8\": {\"kind\": \"digit\", \"value\": 1},\n" + s.substr(at);
     },
     What::DuplicateRegister, "entries[\"$A8\"]"},
    {"entry not an object", Entry("$A8", 1), What::NotAnObject, "entries[\"$A8\"]"},
    {"kind missing", Entry("$A8", {{"value", 1}}), What::MissingField, "entries[\"$A8\"].kind"},
    {"wrong kind", Entry("$A8", {{"kind", "text"}, {"value", "1"}}), What::WrongKind,
     "entries[\"$A8\"].kind"},
    {"unknown field in an entry", Entry("$A8", {{"kind", "digit"}, {"value", 1}, {"note", 1}}),
     What::UnknownField, "entries[\"$A8\"].note"},
    {"value missing", Entry("$A8", {{"kind", "digit"}}), What::MissingField,
     "entries[\"$A8\"].value"},
    {"fraction", Entry("$A8", {{"kind", "digit"}, {"value", 1.5}}), What::NotAnInteger,
     "entries[\"$A8\"].value"},
    {"number as text", Entry("$A8", {{"kind", "digit"}, {"value", "1"}}), What::NotAnInteger,
     "entries[\"$A8\"].value"},
    {"null", Entry("$A8", {{"kind", "digit"}, {"value", nullptr}}), What::NotAnInteger,
     "entries[\"$A8\"].value"},
    {"beyond 16 bits", Entry("$A8", {{"kind", "digit"}, {"value", 99999}}), What::OutOfRange,
     "entries[\"$A8\"].value"},
    {"beyond 64 bits",
     [](const std::string& s) {
       // The second search starts at the entry's name, so it finds this entry's value and not an
       // earlier one's. Adding 8 steps over "value" with its quotes and colon, and the old number
       // ends at the next comma, brace or line end. The new one is far above 2^64, about 1.8e19,
       // so it is written as text; unlike 1.5, it must be reported as out of range and not as a
       // fraction.
       const std::size_t at = s.find("\"value\"", s.find("\"$A8\""));
       const std::size_t end = s.find_first_of(",}\n", at + 8);
       return s.substr(0, at) + "\"value\": 100000000000000000000000000000" + s.substr(end);
     },
     What::OutOfRange, "entries[\"$A8\"].value"},
    {"a number beyond any float in a field",
     [](const std::string& s) {
       // A double ends near 1.8e308, so 1e999 cannot be held even as a float and counts as a
       // syntax fault, yet the place must still be the field's name. The old value is cut up to
       // the next comma, so another field has to follow the version.
       const std::size_t at = s.find("\"version\"");
       return s.substr(0, at) + "\"version\": 1e999" + s.substr(s.find(',', at));
     },
     What::Syntax, "version"},
    {"a number beyond any float in an entry",
     [](const std::string& s) {
       // The same overflow inside an entry and below zero. The contrast is with the long integer
       // above, which still fits a double and is therefore a range fault.
       const std::size_t at = s.find("\"value\"", s.find("\"$A8\""));
       const std::size_t end = s.find_first_of(",}\n", at + 8);
       return s.substr(0, at) + "\"value\": -2e400" + s.substr(end);
     },
     What::Syntax, "entries[\"$A8\"].value"},
    {"no option for it", Entry("$A8", {{"kind", "digit"}, {"value", 7}}), What::OutOfRange,
     "entries[\"$A8\"].value"},
    {"negative", Entry("$A19", {{"kind", "number"}, {"value", -1}}), What::OutOfRange,
     "entries[\"$A19\"].value"},
    {"not only digits", Entry("$E1", {{"kind", "text"}, {"value", "03-1234-5678"}}),
     What::NotDigits, "entries[\"$E1\"].value"},
    {"line end in a number", Entry("$E1", {{"kind", "text"}, {"value", "0312\rAT&F"}}),
     What::ControlCharacter, "entries[\"$E1\"].value"},
    {"longer than the field", Entry("$E1", {{"kind", "text"}, {"value", std::string(21, '1')}}),
     What::TooLong, "entries[\"$E1\"].value"},
    {"address a number", Entry("#ZN", {{"kind", "address"}, {"address", 5}, {"subAddress", ""}}),
     What::NotAString, "entries[\"#ZN\"].address"},
    // Refused at the first key beyond the bound, not after keeping them all
    // in order (seconds of CPU for a hundred thousand).
    {"more entries than registers by far", Changed([](Json& f) {
       // None of these names is a register, so UnknownRegister would be the answer if the names
       // were looked at before the count. Indexing an ordered_json searches its keys one by one,
       // so the time to build this grows with the square of the number.
       for (int i = 0; i < 5000; ++i) f["entries"]["$X" + std::to_string(i)] = 0;
     }),
     What::TooManyFields, "entries"},
    {"an entry of many fields",
     Entry("$A8",
           [] {
             // Called on the spot, because Entry takes a finished Json value. The result has 2001
             // fields, and the count must be reported rather than f0 as an unknown field.
             Json entry = {{"kind", "digit"}};
             for (int i = 0; i < 2000; ++i) entry["f" + std::to_string(i)] = i;
             return entry;
           }()),
     What::TooManyFields, "entries[\"$A8\"]"},
    {"a file of keys alone", Literal([] {
       // Built as text, since adding this many keys to an ordered_json would be slow. It yields
       // {"0":0,"1":0 and so on, valid JSON of about 989,000 bytes; kLargestBackup has to stay
       // above that, or the size would be the fault instead.
       std::string text = "{";
       for (int i = 0; i < 100000; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
       return text + "}";
     }()),
     What::TooManyFields, "(the file)"},
};

TEST(BackupFile, NamesTheFirstFaultOfAnUnsoundFileAndTakesNothingFromIt) {
  const std::string sound = BackupText(test::WritableImage("1.60"), "d");
  for (const HostileCase& c : kHostile) {
    SCOPED_TRACE(c.name);
    Backup backup;
    // A marker that a partial read would overwrite. Together with the empty `present` checked
    // below, it shows that a refused file leaves the caller's backup as it was.
    backup.ati3 = "untouched";
    const std::optional<FileFault> fault = ReadBackup(c.make(sound), SettingsImage(), backup);
    // The lines below dereference the fault, so a case that reads without one ends the whole test
    // here, and the rows after it are not run.
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->what, c.what) << fault->place << " " << fault->detail;
    EXPECT_TRUE(fault->place.starts_with(c.place)) << fault->place;
    // Both are printed; what they quote of the file must not steer a terminal.
    EXPECT_EQ(k58::Printable(fault->place), fault->place);
    EXPECT_EQ(k58::Printable(fault->detail), fault->detail);
    EXPECT_EQ(backup.ati3, "untouched");
    EXPECT_TRUE(backup.present.empty());
  }
}

// Files written before the adapter was recorded still read, as from no
// adapter known.
TEST(BackupFile, AVersionOneFileWithoutTheAdapterStillReads) {
  AdapterId adapter;
  adapter.com = 2;
  adapter.device = "/dev/ttyUSB0";
  Json file = Json::parse(BackupText(test::WritableImage("1.60"), "d", adapter));
  EXPECT_EQ(file["version"], 2);
  EXPECT_EQ(file["adapter"]["com"], 2);
  EXPECT_EQ(file["adapter"]["device"], "/dev/ttyUSB0");
  // A name the adapter does not have is written as null, not left out.
  EXPECT_TRUE(file["adapter"]["stableName"].is_null());
  // Both steps are needed: with the version alone set back to 1, the adapter would be an unknown
  // field, as the table above expects.
  file["version"] = 1;
  file.erase("adapter");
  Backup backup;
  ASSERT_EQ(ReadBackup(file.dump(), SettingsImage(), backup), std::nullopt);
  EXPECT_EQ(backup.version, 1);
  EXPECT_FALSE(backup.adapter.Known());
  EXPECT_FALSE(backup.present.empty());
}

// The detail of a range fault lists the values that would have been accepted, here 1, 2 and 3 for
// a refused 0, so the message can tell the user what to choose.
TEST(BackupFile, ARangeFaultSaysWhatTheDialogOffers) {
  const std::string sound = BackupText(test::WritableImage("1.60"), "d");
  Backup backup;
  const auto fault =
      ReadBackup(Entry("$A21", {{"kind", "strictNumber"}, {"value", 0}})(sound), {}, backup);
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->detail, "1, 2, 3");
}

}  // namespace
}  // namespace k58
