/*
 * Ties main-window buttons, by their object names, to functions that build the matching dialog.
 * Registering creates no dialog; one is built each time an opener is called with the context and a
 * parent. The display windows are offered separately through NestedDialogs, because they have no
 * button on the main window.
 */
#include "app/Dialogs.h"

#include "dialogs/Ana.h"
#include "dialogs/CommDat.h"
#include "dialogs/DIAL.h"
#include "dialogs/Data_1.h"
#include "dialogs/TEL12Comm.h"
#include "dialogs/Tan_A.h"
#include "display/Dsp_Main.h"
#include "shell/ChildDialog.h"
#include "update/Dload.h"

namespace k58 {

void RegisterDialogs(Main& main) {
  // main.RegisterDialog("CommandN", [](AppContext& ctx, QWidget* parent) -> ChildDialog* { ... });
  main.RegisterDialog("Command2", [](AppContext& ctx, QWidget* parent) -> ChildDialog* {
    // Command2 and Command4 share this class; the last argument, 1 here and 2 there, is all that
    // tells the two apart.
    return new Ana(ctx, parent, 1);
  });
  main.RegisterDialog("Command1", [](AppContext& ctx, QWidget* parent) -> ChildDialog* {
    return new CommDat(ctx, parent);
  });
  main.RegisterDialog("Command4", [](AppContext& ctx, QWidget* parent) -> ChildDialog* {
    return new Ana(ctx, parent, 2);
  });
  main.RegisterDialog("Command8", [](AppContext& ctx, QWidget* parent) -> ChildDialog* {
    return new Dload(ctx, parent);
  });
  main.RegisterDialog("Command7", [](AppContext& ctx, QWidget* parent) -> ChildDialog* {
    return new Dsp_Main(ctx, parent);
  });
  main.RegisterDialog("Command6", [](AppContext& ctx, QWidget* parent) -> ChildDialog* {
    return new Data_1(ctx, parent);
  });
  main.RegisterDialog("Command9", [](AppContext& ctx, QWidget* parent) -> ChildDialog* {
    return new TEL12Comm(ctx, parent);
  });
  main.RegisterDialog("Command3", [](AppContext& ctx, QWidget* parent) -> ChildDialog* {
    return new Tan_A(ctx, parent);
  });
  main.RegisterDialog("Command5", [](AppContext& ctx, QWidget* parent) -> ChildDialog* {
    return new DIAL(ctx, parent);
  });
}

// Keeps the order of DisplayWindows and passes its openers on unchanged, so a window added to that
// table turns up here without further work.
std::vector<NestedDialog> NestedDialogs() {
  std::vector<NestedDialog> nested;
  for (const DisplayWindow& display : DisplayWindows())
    nested.push_back({QLatin1String(display.form), display.open});
  return nested;
}

}  // namespace k58
