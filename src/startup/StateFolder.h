#pragma once

#include <string>

namespace k58 {

// Where a program started from its menu entry keeps what it writes
// (COMPORT.DAT, the demo's adapters): $XDG_STATE_HOME/k58ta, or
// ~/.local/state/k58ta when the variable is unset, empty or relative; empty
// when there is no home either. A menu start's current folder is the home
// folder itself, which is no place for them.
std::string MenuStateFolder();

// Creates the folder and any missing parents, each new one for the user
// only; true when the folder is there afterwards.
bool MakeStateFolder(const std::string& folder);

}  // namespace k58
