// The client program. Started from its program folder, which holds
// "CtrlFile.ini", the skin bitmaps under "BMP" and "alarm.wav"; it writes
// "Setting.ini" and its trace files there.
#include "core/velmoran_app.h"
#include "resources/strings.h"
#include "w32/gdi.h"
#include "w32/present.h"

// The one application object, built before anything else runs.
CVelmoranApp theApp;

int main() {
  RegisterSystemStrings();
  // The look comes from the skin files under "BMP": a missing or damaged
  // one is named on standard error (the first, once).
  w32::gdi::SayUnreadableBitmapFiles();
  auto presenter = w32::present::StartPresenter();
  return RunVelmoranApp();
}
