/*
 * Turns each standard box into its fixed Japanese text; the port box alone is put together at run
 * time, around the port number.
 */
#include "image/Messages.h"

namespace k58 {

std::string StandardBoxText(StandardBox box, int portNumber) {
  switch (box) {
    case StandardBox::InputError:
      return "入力ｴﾗｰ";
    case StandardBox::DataInitError:
      return "ﾃﾞｰﾀ初期化ｴﾗｰ";
    case StandardBox::AtCommandError:
      return "ATｺﾏﾝﾄﾞｴﾗｰ";
    case StandardBox::FileReadError:
      return "ﾌｧｲﾙﾘｰﾄﾞｴﾗｰ";
    case StandardBox::PortError:
      return "COMﾎﾟｰﾄ " + std::to_string(portNumber) + " がｵｰﾌﾟﾝできません。";
    case StandardBox::UpdateIncomplete:
      return "ＱＮＴミルトＫ－５８ＴＡがバージョンアップ未完状態のため、\r"
             "バージョンアップ以外の機能を実行することができません。";
  }
  // Reached only by a value outside the enumeration; the text is then empty.
  return {};
}

}  // namespace k58
