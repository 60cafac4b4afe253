#include "app/Dialogs.h"

#include "dialogs/Ana.h"
#include "dialogs/CommDat.h"
#include "dialogs/TEL12Comm.h"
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
  main.RegisterDialog("Command9", [](AppContext& ctx, QWidget* parent) -> ChildDialog* {
    return new TEL12Comm(ctx, parent);
  });
}

std::vector<NestedDialog> NestedDialogs() { return {}; }

}  // namespace k58
