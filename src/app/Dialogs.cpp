#include "app/Dialogs.h"

#include "shell/ChildDialog.h"

namespace k58 {

void RegisterDialogs(Main& main) {
  // main.RegisterDialog("CommandN", [](AppContext& ctx, QWidget* parent) -> ChildDialog* { ... });
  (void)main;
}

std::vector<NestedDialog> NestedDialogs() { return {}; }

}  // namespace k58
