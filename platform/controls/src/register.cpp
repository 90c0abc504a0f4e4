// Registration of the control classes, once per process.

#include <mutex>

#include "internal.h"

namespace w32 {

void InitCommonControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    controls::RegisterButton();
    controls::RegisterStatic();
    controls::RegisterEdit();
    controls::RegisterListBox();
    controls::RegisterScrollBar();
    controls::RegisterProgress();
    controls::RegisterTrackbar();
    controls::RegisterListView();
    controls::RegisterTooltip();
    controls::RegisterComboBox();
    controls::RegisterUpDown();
    controls::RegisterDateTimePicker();
    controls::RegisterIpAddress();
    controls::RegisterTab();
    controls::RegisterTreeView();
  });
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  if (icc == nullptr || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  InitCommonControls();
  return TRUE;
}

}  // namespace w32
