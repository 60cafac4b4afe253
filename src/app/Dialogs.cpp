#include "app/Dialogs.h"

#include "dialogs/Ana.h"
#include "dialogs/CommDat.h"
#include "dialogs/DIAL.h"
#include "dialogs/Tan_A.h"
#include "shell/ChildDialog.h"

namespace k58 {

void RegisterDialogs(Main& main) {
  // main.RegisterDialog("CommandN", [](AppContext& ctx, QWidget* parent) -> ChildDialog* { ... });
  main.RegisterDialog("Command2", [](AppContext& ctx, QWidget* parent) -> ChildDialog* {
    return new Ana(ctx, parent, 1);
  });
  main.RegisterDialog("Command1", [](AppContext& ctx, QWidget* parent) -> ChildDialog* {
    return new CommDat(ctx, parent);
  });
  main.RegisterDialog("Command4", [](AppContext& ctx, QWidget* parent) -> ChildDialog* {
    return new Ana(ctx, parent, 2);
  });
  main.RegisterDialog("Command3", [](AppContext& ctx, QWidget* parent) -> ChildDialog* {
    return new Tan_A(ctx, parent);
  });
  main.RegisterDialog("Command5", [](AppContext& ctx, QWidget* parent) -> ChildDialog* {
    return new DIAL(ctx, parent);
  });
}

std::vector<NestedDialog> NestedDialogs() { return {}; }

}  // namespace k58
