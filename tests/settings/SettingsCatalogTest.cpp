// What the dialogs tell about each entry, read off their layouts and writer
// rows: the label a user knows the setting by, the values its controls can
// write, the field a text goes into, and a value in the dialog's words.
#include <gtest/gtest.h>

#include "SettingsFixtures.h"
#include "settings/SettingsCatalog.h"

namespace k58 {
namespace {

TEST(SettingsCatalog, EveryEntryADialogWritesHasALabelAndValuesOrAField) {
  std::size_t written = 0;
  for (const SettingsGroup& group : SettingsGroups()) {
    for (const WriterRow& row : group.rows()) {
      const EntryPlace& place = PlaceOf(row.reg);
      ASSERT_NE(place.group, nullptr) << row.reg;
      EXPECT_FALSE(place.label.empty()) << row.reg;
      if (place.kind != EntryKind::Text && place.kind != EntryKind::Address) {
        EXPECT_TRUE(place.anyValue || !place.values.empty()) << row.reg;
      }
      ++written;
    }
  }
  EXPECT_GT(written, 0u);
  // The rest follow, known but written by no dialog.
  bool rest = false;
  for (const EntryPlace& place : EntryPlaces()) {
    if (!place.group) rest = true;
    EXPECT_FALSE(rest && place.group) << place.reg << " comes after an entry no dialog writes";
  }
  EXPECT_EQ(EntryPlaces().size(), SettingsImage::Entries().size());
}

struct PlaceCase {
  const char* reg;
  const char* label;
  std::set<int> values;
};

// One of each kind of control: an option group in nested frames, an option
// group of its own port frame, an inverted check box, a row of a grid of
// caption-less buttons, check boxes combined into one number.
TEST(SettingsCatalog, LabelsAndValuesComeFromTheControlsTheRowReads) {
  const PlaceCase cases[] = {
      {"$A8", "ＴＥＬ１ポート設定 呼出信号設定", {0, 1}},
      {"$A1", "ＴＥＬ１ポート設定 通信クラス", {0, 1, 2}},
      {"$B9", "ＴＥＬ２ポート設定 ﾅﾝﾊﾞｰ･ﾃﾞｨｽﾌﾟﾚｲ 発信者番号通知", {0, 1}},
      {"C0", "ポート共通設定 発信者番号通知 データポート", {0, 1, 2}},
      {"$A6", "ポート共通設定 サブアドレスなし着信選択 ＴＥＬ１ポート着信する", {0, 1}},
      {"$A21", "ポート共通設定 発信ポート番号指定 TEL1", {1, 2, 3}},
      {"$B22", "ポート共通設定 ｉ・ナンバー着信設定 TEL2", {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.reg);
    const EntryPlace& place = PlaceOf(c.reg);
    EXPECT_EQ(FullLabel(place), c.label);
    EXPECT_EQ(place.values, c.values);
    EXPECT_FALSE(place.anyValue);
  }
  EXPECT_THROW(PlaceOf("$Q1"), std::logic_error);
}

TEST(SettingsCatalog, ATextTakesTheLimitsOfItsField) {
  const EntryPlace& place = PlaceOf("$E1");
  EXPECT_EQ(FullLabel(place), "ポート共通設定 ｉ・ナンバー情報１ ｉ・ナンバー電話番号");
  EXPECT_TRUE(place.field.digitsOnly);
  EXPECT_EQ(place.field.maxLength, 20);
}

TEST(SettingsCatalog, ValuesInTheDialogsWordsAreWhatTheDialogShows) {
  SettingsImage image = test::WritableImage("1.60");
  image.Int("$A8") = 1;
  image.Int("$B1") = 0;
  image.Int("$A21") = 2;
  image.Int("$N6") = 0;  // the check box "着信する" is checked for 0
  image.Int("$B22") = 5;
  image.Int("$A12") = 9;  // no option shows it
  const auto words = ValueWords(image);
  EXPECT_EQ(words.at("$A8"), "呼出信号２");
  EXPECT_EQ(words.at("$B1"), "電話");
  EXPECT_EQ(words.at("$A21"), "ｉ・ナンバー情報２");
  EXPECT_EQ(words.at("$N6"), "オン");
  EXPECT_FALSE(words.contains("$B22"));  // three check boxes make it
  EXPECT_FALSE(words.contains("$A12"));
  EXPECT_FALSE(words.contains("$E1"));  // a text is its own words
}

}  // namespace
}  // namespace k58
