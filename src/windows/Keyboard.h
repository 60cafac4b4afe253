#pragma once

class QAbstractButton;
class QButtonGroup;

namespace k58 {

// Enter (either key) presses the button while it has the focus, as Space
// does. For buttons that are not a dialog's default candidates, so that
// Escape and a dialog's default button keep their meaning.
void PressOnEnter(QAbstractButton* button);

// Tab into a group of option buttons lands on its selected option (the first
// enabled one while none is selected); the arrow keys still move between them.
// Focus alone then changes no setting.
void TabToSelectedOption(QButtonGroup* group);

}  // namespace k58
