// Files of the program folder. What the program reads from its own folder
// (the skin under "BMP\" and "res\", "CtrlFile.ini", "alarm.wav", the disc
// library, the player and the data files) is found there whatever the
// current folder is: a file dialog makes the folder the user chose in it
// the current one.
#pragma once

#include "afx/cstring.h"

// The full name of a file of the program folder, given by its name within
// that folder ("BMP\N_VGA_BG.bmp"). The program folder is the one
// "Setting.ini" is read from: the settings' program folder once they are
// loaded, else the running program's own. A name that is already absolute
// (with a drive, or from a root "\") is answered as it is.
CString ProgramFolderFile(const char* name);
