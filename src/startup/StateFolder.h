#pragma once

#include <string>

namespace k58 {

// Where a program started from its menu entry keeps what it writes
// (COMPORT.DAT, the demo's adapters): $XDG_STATE_HOME/k58ta, or
// ~/.local/state/k58ta when the variable is unset, empty or relative; empty
// when there is no home either. A menu start's current folder is the home
// folder itself, which is no place for them.
std::string MenuStateFolder();

// The one rule by which both programs find the last used port (COMPORT.DAT)
// and the demo its adapters: in the current folder, as the utility always
// kept it, unless the program was started from its menu or the current folder
// is the home folder itself (where a menu start, a login shell and a remote
// job begin, and which is no place for them): then in MenuStateFolder().
// So k58ta, started where k58ta-setup was, uses the port the setup utility
// last used, whether that came from its menu or from a terminal.
bool KeepsFilesInStateFolder(bool fromMenu);

// COMPORT.DAT's path by that rule ("COMPORT.DAT" or ".../k58ta/COMPORT.DAT");
// empty when the state folder is needed but there is no home to put it in.
std::string ComPortFilePath(bool fromMenu);

// Creates the folder and any missing parents, each new one for the user
// only; true when the folder is there afterwards.
bool MakeStateFolder(const std::string& folder);

}  // namespace k58
