// The client program. Its program folder holds "CtrlFile.ini", the skin
// bitmaps under "BMP" and "alarm.wav"; it writes "Setting.ini" and its trace
// files there. It enters that folder first, so it may be started from anywhere.
#include "core/velmoran_app.h"
#include "resources/strings.h"
#include "w32/present.h"

// The one application object, built before anything else runs.
CVelmoranApp theApp;

int main() {
  EnterProgramFolder();
  RegisterSystemStrings();
  auto presenter = w32::present::StartPresenter();
  return RunVelmoranApp();
}
