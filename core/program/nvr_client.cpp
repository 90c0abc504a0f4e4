// The client program. Its program folder holds "CtrlFile.ini", the skin
// bitmaps under "BMP" and "alarm.wav"; it writes "Setting.ini" and its trace
// files there. It enters that folder first, so it may be started from anywhere.
#include <string>

#include "core/velmoran_app.h"
#include "resources/strings.h"
#include "w32/gdi.h"
#include "w32/present.h"

// The one application object, built before anything else runs.
CVelmoranApp theApp;

int main(int argc, char** argv) {
  EnterProgramFolder();
  RegisterSystemStrings();
  // The look comes from the skin files under "BMP": a missing or damaged
  // one is named on standard error (the first, once).
  w32::gdi::SayUnreadableBitmapFiles();
  // The framework's command line: the arguments, without the program's name.
  std::string arguments;
  for (int i = 1; i < argc; ++i) arguments += (i > 1 ? " " : "") + std::string(argv[i]);
  auto presenter = w32::present::StartPresenter();
  if (!presenter) return 1;  // no display, and no headless run asked for
  return RunVelmoranApp(arguments.c_str());
}
