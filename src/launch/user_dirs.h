// Where a launcher keeps its own files for the person running it.
#pragma once

#include <string>

// The per-user data folder in the system's usual place, without a trailing
// separator: POSIX $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; Windows %LOCALAPPDATA%. Empty when neither is known.
// The folder may not exist yet.
std::string userDataDirectory();
