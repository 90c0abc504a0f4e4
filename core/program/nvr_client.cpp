// The client program. Started from its program folder, which holds
// "CtrlFile.ini", the skin bitmaps under "BMP" and "alarm.wav"; it writes
// "Setting.ini" and its trace files there.
#include "core/velmoran_app.h"
#include "resources/strings.h"
#include "w32/present.h"

// The one application object, built before anything else runs.
CVelmoranApp theApp;

int main() {
  RegisterSystemStrings();
  auto presenter = w32::present::StartPresenter();
  return RunVelmoranApp();
}
