#pragma once

// Fixed texts of the main window and its boxes; a line break is a single CR.
namespace k58 {

inline constexpr const char* kMainCaption = "ＱＮＴミルトＫ－５８ＴＡ設定ユーティリティ";

inline constexpr const char* kVersionTitle = "ﾊﾞｰｼﾞｮﾝ情報";
inline constexpr const char* kVersionText =
    "ＱＮＴミルトＫ－５８ＴＡ設定ユーティリティ\r"
    "\r"
    "                 Ｖｅｒ１．６０\r";

inline constexpr const char* kSaveTitle = "保存";
inline constexpr const char* kSaveText =
    "設定値をＱＮＴミルトＫ－５８ＴＡの不揮発性メモリに書き込みますか？\r"
    "（書き込まない場合、設定値はＱＮＴミルトＫ－５８ＴＡの電源を切ると\r"
    "  保存されません｡）";

inline constexpr const char* kRestoreTitle = "初期値に戻す";
inline constexpr const char* kRestoreText =
    "ＱＮＴミルトＫ－５８ＴＡの設定内容を初期値に戻します。\r"
    "（ただし、短縮ﾀﾞｲﾔﾙ、発信電話番号、ｉ･ﾅﾝﾊﾞｰ電話番号、\r"
    "\u3000自己ｱﾄﾞﾚｽ、自己ｻﾌﾞｱﾄﾞﾚｽ、契約者回線番号、着信転送先ｱﾄﾞﾚｽ、\r"
    "\u3000着信転送元ｱﾄﾞﾚｽ、着信転送元ｻﾌﾞｱﾄﾞﾚｽおよび通信記録は\r"
    "\u3000初期化しません。）";

}  // namespace k58
