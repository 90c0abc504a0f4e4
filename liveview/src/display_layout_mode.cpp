#include "liveview/display_layout_mode.h"

#include "core/app_state.h"
#include "core/utilities.h"
#include "liveview/window_messages.h"

int CDisplayLayoutMode::ApplyResolutionSetting() {
  CAppState* app = g_lpApp;
  if (!app) return 1;
  const int r = app->C_SettingINI.m_nImageResolution;
  const int v = app->b_VideoStandard;
  int layout = -1, mode = -1;
  auto pick = [&](int base) {  // base: the family's NTSC full row
    if (v != 0 && v != 1) return;
    const int row = base + (v == 1 ? 2 : 0);
    if (r == 2)
      layout = row + 1, mode = v == 1 ? 5 : 4;
    else if (r == 1)
      layout = row + 1, mode = v == 1 ? 3 : 1;
    else
      layout = row, mode = v == 1 ? 2 : 0;
  };
  if (IsModel652M() || IsModel351HFamily()) {
    pick(6);
  } else if (IsModel830T()) {
    layout = r == 2 || r == 1 ? 13 : 12;
    mode = r == 2 ? 4 : r == 1 ? 1 : 0;
  } else if (IsModel626MFamily()) {
    pick(0);
  }
  if (layout < 0) return 1;
  app->b_SizeClass = app->b_AppliedSizeClass = static_cast<w32::BYTE>(mode);
  app->w_LayoutIndex = static_cast<w32::WORD>(layout);
  return 1;
}

int CDisplayLayoutMode::SetFrameSize(w32::WORD w, w32::WORD h) {
  m_wWidth = w;
  m_wHeight = h;
  CAppState* app = g_lpApp;
  if (!app) return 1;
  w32::BYTE mode = app->b_SizeClass;
  int layout = -1;
  if (IsModel652M() || IsModel351HFamily()) {
    if (w == 352)
      mode = h == 240 ? 1 : 3;
    else if (w == 704)
      mode = h == 240 ? 0 : 2;
    if (mode <= 3) layout = 6 + mode;
  } else if (IsModel830T()) {
    if (w == 320 && h == 240)
      mode = 1;
    else if (w == 640 && h == 480)
      mode = 0;
    else if (w == 160 && h == 120)
      mode = 4;
    if (mode == 0)
      layout = 12;
    else if (mode == 1)
      layout = 13;
  } else if (IsModel626MFamily()) {
    if (w == 320)
      mode = h == 228 ? 1 : 3;
    else if (w == 640)
      mode = h == 228 ? 0 : 2;
    if (mode <= 3) layout = mode;
  } else {
    return 1;
  }
  app->b_SizeClass = mode;
  if (mode == app->b_AppliedSizeClass) return 1;
  if (layout >= 0) app->w_LayoutIndex = static_cast<w32::WORD>(layout);
  app->b_AppliedSizeClass = mode;
  // Moving and re-skinning controls is the window's own work.
  PostWindowMessage(app->h_MainDialogHandle, WM_SIZECLASSCHANGED, mode, 0);
  return 1;
}

w32::BYTE CDisplayLayoutMode::GetMode() { return g_lpApp ? g_lpApp->b_SizeClass.load() : 0; }
