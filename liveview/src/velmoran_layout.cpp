// The main window's skins and layout: background bitmaps, the button skins
// of the title, model, power and panel buttons, the PTZ panel skin per
// layout mode, the placing of every button and the panel rules of the
// current unit's type and the user's level.
#include <mutex>

#include "core/app_state.h"
#include "core/program_folder.h"
#include "core/utilities.h"
#include "liveview/velmoran_dlg.h"
#include "w32/gdi.h"
#include "w32/user.h"

namespace {

const LayoutRow& Row() {
  const int index = g_lpApp ? g_lpApp->w_LayoutIndex.load() : 0;
  return LayoutTable[index >= 0 && index < kLayoutRowCount ? index : 0];
}

// The rectangle set of a layout index: modes 4 and 5 use the small ones.
int RectMode() {
  const int m = LayoutModeOf(g_lpApp ? g_lpApp->w_LayoutIndex.load() : 0);
  return m < 4 ? m : (m == 4 ? 1 : 3);
}

const ModelButtonBlock& CurrentBlock() {
  // A type the table does not know has no buttons, as the camera unit (type 0).
  const int type = g_lpApp ? g_lpApp->C_ControlD.GetCurrentType() : 0;
  return ModelButtonTable()[type < kDeviceTypeCount ? type : 0];
}

const UserLevelRow& Level() { return UserLevelTable[(g_lpApp ? g_lpApp->b_UserLevelRow : 2) & 3]; }

bool NoPanel(const ModelButtonBlock& block) { return (block.tail.typeFlags & 0x2) != 0; }

bool Loaded(const CVtxButton& b) { return b.m_wImageCount != 0 || b.m_hFlatBitmap != 0; }

bool LoadSkin(const char* path, CVelmoranDlg::SkinBitmap& out) {
  auto bitmap = static_cast<w32::HBITMAP>(
      w32::LoadImageA(0, ProgramFolderFile(path), w32::IMAGE_BITMAP, 0, 0, w32::LR_LOADFROMFILE));
  if (!bitmap) return false;
  w32::BITMAP info{};
  w32::GetObject(bitmap, sizeof info, &info);
  if (out.handle) w32::DeleteObject(out.handle);
  out.handle = bitmap;
  out.width = info.bmWidth;
  out.height = info.bmHeight;
  return true;
}

const char* const kModeNames[4] = {"N_VGA", "N_QVGA", "P_VGA", "P_QVGA"};

// A push-kind model button from group g: the disabled look three times, or
// (normal, over, over).
void LoadPush(CVtxButton& b, const ModelButtonEntry& e, int g) {
  const char* normal = e.bitmaps[g * 3];
  const char* over = e.bitmaps[g * 3 + 1];
  if (e.flags & kMbDisabledLook) normal = over = e.bitmaps[g * 3 + 2];
  if (normal && over) b.LoadButtonBitmap(normal, over, over, kMbKindPush);
}

// The two pairs of a two-image button, from path `first` on.
void LoadPairs(CVtxButton& b, const ModelButtonEntry& e, int first) {
  const VtxImagePair pairs[2] = {{e.bitmaps[first], e.bitmaps[first + 1]},
                                 {e.bitmaps[first + 2], e.bitmaps[first + 3]}};
  if (pairs[0].normal && pairs[1].normal) b.LoadButtonBitmap(2, pairs, e.kind);
}

}  // namespace

int CVelmoranDlg::LoadBackgroundBitmaps() {
  static const char* const kFiles[6][3] = {
      {"BMP\\N_VGA_BG.bmp", "BMP\\N_VGA_BG_EX.bmp", "BMP\\VGA_Status_Bar.bmp"},
      {"BMP\\N_QVGA_BG.bmp", "BMP\\N_QVGA_BG_EX.bmp", "BMP\\StatusBar.bmp"},
      {"BMP\\P_VGA_BG.bmp", "BMP\\P_VGA_BG_EX.bmp", "BMP\\VGA_Status_Bar.bmp"},
      {"BMP\\P_QVGA_BG.bmp", "BMP\\P_QVGA_BG_EX.bmp", "BMP\\StatusBar.bmp"},
      {"BMP\\N_QVGA_BG.bmp", "BMP\\N_QVGA_BG_EX.bmp", "BMP\\StatusBar.bmp"},
      {"BMP\\P_QVGA_BG.bmp", "BMP\\P_QVGA_BG_EX.bmp", "BMP\\StatusBar.bmp"}};
  for (int m : {4, 1, 0, 5, 3, 2}) {
    if (!LoadSkin(kFiles[m][0], m_hBackground[m]) ||
        !LoadSkin(kFiles[m][1], m_hBackgroundExpanded[m]) ||
        !LoadSkin(kFiles[m][2], m_hStatusBarBitmap[m]))
      return 0;
  }
  return LoadSkin("BMP\\Online_User_ICON.bmp", m_hOnlineUserIcon) &&
                 LoadSkin("BMP\\alarm.bmp", m_hAlarmIcon)
             ? 1
             : 0;
}

void CVelmoranDlg::LoadPanelButtons(int mode) {
  const char* name = kModeNames[mode & 3];
  const CString up = CString("BMP\\") + name + "_PANELUP";
  const CString down = CString("BMP\\") + name + "_PANELDOWN";
  m_PanelExpandButton.LoadButtonBitmap(up + ".bmp", up + "_OVER.bmp", up + "_OVER.bmp", VTX_HOVER);
  m_PanelCollapseButton.LoadButtonBitmap(down + ".bmp", down + "_OVER.bmp", down + "_OVER.bmp",
                                         VTX_HOVER);
}

int CVelmoranDlg::LoadButtonSkins(int layoutIndex, int all) {
  if (all) {
    LoadTitleSkins();
    const ModelButtonBlock& block = CurrentBlock();
    const int group = g_lpApp && g_lpApp->C_SettingINI.m_nImageResolution != 0 ? 1 : 0;
    for (int n = 0; n < kModelButtonCount; ++n) {
      const ModelButtonEntry& e = block.entries[n];
      CVtxButton& b = m_ModelButtons[n];
      if (!(e.flags & kMbEnabled) || !b.m_hWnd || Loaded(b)) continue;
      if (e.kind == kMbKindPush) {
        if (e.bitmaps[group * 3] && e.bitmaps[group * 3 + 1])
          b.LoadButtonBitmap(e.bitmaps[group * 3], e.bitmaps[group * 3 + 1],
                             e.bitmaps[group * 3 + 1], kMbKindPush);
      } else {
        LoadPairs(b, e, 0);
      }
    }
    if (Level().enable[kUlPower] && m_PowerButton.m_hWnd)
      m_PowerButton.LoadButtonBitmap("BMP\\power.bmp", "BMP\\power_over.bmp", "BMP\\power_down.bmp",
                                     VTX_HOVER_TOGGLE);
    if (g_lpApp) g_lpApp->C_FunctionButtonGroup.ApplySkin(1);
    LoadPanelButtons(RectMode());
  }
  switch (layoutIndex % 6) {
    case 0:
      LoadPanelSkinNtscVga();
      break;
    case 1:
    case 4:
      LoadPanelSkinNtscQvga();
      break;
    case 2:
      LoadPanelSkinPalVga();
      break;
    case 3:
    case 5:
      LoadPanelSkinPalQvga();
      break;
    default:
      break;
  }
  return 1;
}

void CVelmoranDlg::LoadPanelSkin(int mode) {
  const ModelButtonBlock& block = CurrentBlock();
  const bool turbo = g_lpApp && g_lpApp->f_PtzTurbo;
  for (int n = 0; n < kModelButtonCount; ++n) {
    const ModelButtonEntry& e = block.entries[n];
    CVtxButton& b = m_ModelButtons[n];
    if (!b.m_hWnd) continue;
    const bool arrow = n == 54 || n == 55 || n == 57 || n == 58;
    const bool lens = n >= 30 && n <= 33;
    if ((arrow || lens) && turbo) {
      CString normal, over;
      if (arrow) {
        static const char* const kArrow[] = {"LEFT", "UP", "", "DOWN", "RIGHT"};
        normal.Format("BMP\\%s_%s_TURBO.bmp", kModeNames[mode], kArrow[n - 54]);
        over.Format("BMP\\%s_%s_TURBO_OVER.bmp", kModeNames[mode], kArrow[n - 54]);
      } else {
        static const char* const kLens[] = {"zoom_turbo_in", "zoom_turbo_out", "focus_turbo_in",
                                            "focus_turbo_out"};
        normal.Format("BMP\\2Col_%s.bmp", kLens[n - 30]);
        over.Format("BMP\\2Col_%s_a.bmp", kLens[n - 30]);
      }
      b.LoadButtonBitmap(normal, over, arrow ? normal : over, kMbKindPush);
      continue;
    }
    if (!((e.flags & kMbAlwaysReload) || ((e.flags & kMbEnabled) && !Loaded(b)))) continue;
    if (e.kind == kMbKindPush)
      LoadPush(b, e, mode);
    else
      LoadPairs(b, e, mode < 2 ? 0 : 6);
  }
  LoadPanelButtons(mode);
}

int CVelmoranDlg::LoadPanelSkinNtscVga() {
  LoadPanelSkin(0);
  return 1;
}
int CVelmoranDlg::LoadPanelSkinNtscQvga() {
  LoadPanelSkin(1);
  return 1;
}
int CVelmoranDlg::LoadPanelSkinPalVga() {
  LoadPanelSkin(2);
  return 1;
}
int CVelmoranDlg::LoadPanelSkinPalQvga() {
  LoadPanelSkin(3);
  return 1;
}

int CVelmoranDlg::ApplySkinNtscVga() {
  {
    std::lock_guard<std::mutex> guard(m_csSkin);
    LoadPanelSkinNtscVga();
  }
  return ApplyLayout();
}
int CVelmoranDlg::ApplySkinNtscQvga() {
  {
    std::lock_guard<std::mutex> guard(m_csSkin);
    LoadPanelSkinNtscQvga();
  }
  return ApplyLayout();
}
int CVelmoranDlg::ApplySkinPalVga() {
  {
    std::lock_guard<std::mutex> guard(m_csSkin);
    LoadPanelSkinPalVga();
  }
  return ApplyLayout();
}
int CVelmoranDlg::ApplySkinPalQvga() {
  {
    std::lock_guard<std::mutex> guard(m_csSkin);
    LoadPanelSkinPalQvga();
  }
  return ApplyLayout();
}

void CVelmoranDlg::PlaceWindow(int at, int corner, bool centre) {
  if (!m_hWnd) return;
  const auto& R = Row().w;
  CRect rc(R[at], R[at + 1], R[at + 2], R[at + 3]);
  const int width = rc.Width(), height = rc.Height();
  if (centre) {
    const int x = (m_rcWorkArea.right - m_rcWorkArea.left - width) / 2;
    const int y = (m_rcWorkArea.bottom - m_rcWorkArea.top - height) / 2;
    w32::SetWindowPos(m_hWnd, w32::HWND_TOP, x, y, width, height, 0);
  } else {
    ClientToScreen(&rc);
    MoveWindow(rc.left, rc.top, width, height, w32::TRUE);
  }
  SetWindowRgn(w32::CreateRoundRectRgn(R[at], R[at + 1], R[at + 2] - R[at], R[at + 3] - R[at + 1],
                                       corner, corner),
               w32::TRUE);
}

void CVelmoranDlg::HideModelButtons() {
  for (CVtxButton& b : m_ModelButtons)
    if (b.m_hWnd) b.ShowWindow(w32::SW_HIDE);
}

void CVelmoranDlg::LayoutModelButtons(bool panelRuleLevels) {
  const ModelButtonBlock& block = CurrentBlock();
  const UserLevelRow& level = Level();
  const int userLevel = g_lpApp ? g_lpApp->w_UserLevel : 0;
  const int mode = RectMode();
  // A multi-channel recorder has no PTZ control button, on every road that
  // lays the panel out.
  const bool multiChannel = g_lpApp && g_lpApp->b_MultiChannel;
  for (int n = 0; n < kModelButtonCount; ++n) {
    const ModelButtonEntry& e = block.entries[n];
    CVtxButton& b = m_ModelButtons[n];
    if (!b.m_hWnd) continue;
    if (!(e.flags & kMbPresent) || (multiChannel && e.id == IDC_PTZ_CONTROL)) {
      b.ShowWindow(w32::SW_HIDE);
      continue;
    }
    const w32::RECT& r = e.rect[mode];
    b.MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, w32::FALSE);
    bool shown;
    if (panelRuleLevels)
      shown = (e.flags & kMbTopLevelOnly)    ? level.rank >= 60
              : (e.flags & kMbHiddenFromLow) ? level.rank >= 40
                                             : true;
    else
      shown = ModelButtonVisible(e.flags, userLevel, level.rank);
    b.ShowWindow(shown ? w32::SW_SHOW : w32::SW_HIDE);
    b.EnableWindow((e.flags & kMbEnabled) ? w32::TRUE : w32::FALSE);
  }
}

int CVelmoranDlg::ApplyLayout() {
  if (!m_hWnd) return 1;
  const auto& R = Row().w;
  for (int i = 0; i < 3; ++i)
    if (m_TitleButtons[i].m_hWnd)
      m_TitleButtons[i].MoveWindow(R[32] + i * (R[34] + R[36]), R[33], R[34], R[35], w32::FALSE);
  if (g_lpApp) g_lpApp->C_FunctionButtonGroup.Relayout(1);
  if (m_PowerButton.m_hWnd)
    m_PowerButton.MoveWindow(R[22] - R[20], R[23], R[20], R[21], w32::FALSE);
  if (m_PanelExpandButton.m_hWnd) m_PanelExpandButton.MoveWindow(R[24], R[25], R[26], R[27]);
  if (m_PanelCollapseButton.m_hWnd) m_PanelCollapseButton.MoveWindow(R[28], R[29], R[30], R[31]);
  if (m_bPanelExpanded) {
    PlaceWindow(4, 15, false);
    LayoutModelButtons(false);
  } else {
    PlaceWindow(0, 15, false);
    HideModelButtons();
  }
  Invalidate(w32::TRUE);
  return 1;
}

void CVelmoranDlg::InvalidatePanelStrip() {
  const auto& R = Row().w;
  const w32::RECT strip{R[4], R[5] + R[15], R[6], R[7]};
  InvalidateRect(&strip, w32::TRUE);
}

int CVelmoranDlg::UpdateControlButtons() {
  CAppState* app = g_lpApp;
  if (!app || !m_hWnd) return 1;
  // 1. The PTZ panel skin by standard and resolution.
  const int resolution = app->C_SettingINI.m_nImageResolution;
  const bool small = resolution == 1 || resolution == 2;
  if (resolution >= 0 && resolution <= 2) {
    std::lock_guard<std::mutex> guard(m_csSkin);
    if (app->b_VideoMode == 0)
      small ? LoadPanelSkinNtscQvga() : LoadPanelSkinNtscVga();
    else if (app->b_VideoMode == 1)
      small ? LoadPanelSkinPalQvga() : LoadPanelSkinPalVga();
  }
  // 2. Tooltips of the current type.
  const ModelButtonBlock& block = CurrentBlock();
  if (app->p_MainDialog && m_pToolTip) {
    for (int n = 0; n < kModelButtonCount; ++n) {
      const ModelButtonEntry& e = block.entries[n];
      if (!m_ModelButtons[n].m_hWnd) continue;
      char first[50], second[50];
      bool twoPart = true;
      bool firstHalf = false;
      switch (e.id) {
        case IDC_PTZ_CONTROL:
          firstHalf = !app->C_ControlD.IsCurrentDvr();
          break;
        case IDC_TURBO:
          firstHalf = app->f_PtzTurbo != 0;
          break;
        case IDC_RETR:
          firstHalf = app->dw_RetrState != 0;
          break;
        case IDC_ACTION_PRESET:
          firstHalf = app->dw_ActionPresetState == 0;
          break;
        default:
          twoPart = false;
      }
      if (twoPart) {
        LoadToggleCaptions(e.id, first, second);
        UpdateTooltip(&m_ModelButtons[n], firstHalf ? first : second);
      } else {
        CString text;
        text.LoadString(e.tooltip);
        UpdateTooltip(&m_ModelButtons[n], text);
      }
    }
  }
  // 3. The panel rules of the type and the level.
  const UserLevelRow& level = Level();
  const bool expandAllowed = level.enable[kUlPanelExpand] != 0;
  const bool collapseAllowed = level.enable[kUlPanelCollapse] != 0;
  auto show = [](CVtxButton& b, bool on) {
    if (b.m_hWnd) b.ShowWindow(on ? w32::SW_SHOW : w32::SW_HIDE);
  };
  if (NoPanel(block)) {
    if (m_bPanelExpanded) {
      m_bPanelExpanded = 0;
      PlaceWindow(0, 15, true);
      HideModelButtons();
      show(m_PanelCollapseButton, false);
      show(m_PanelExpandButton, false);
    } else {
      LayoutModelButtons(true);
      show(m_PanelExpandButton, false);
      show(m_PanelCollapseButton, collapseAllowed);
    }
  } else if (m_bPanelExpanded) {
    LayoutModelButtons(false);
    show(m_PanelExpandButton, false);
    show(m_PanelCollapseButton, collapseAllowed);
  } else {
    HideModelButtons();
    show(m_PanelExpandButton, expandAllowed);
    show(m_PanelCollapseButton, false);
  }
  // 4. The hot point follows PTZ units.
  const w32::BYTE type = app->C_ControlD.GetCurrentType();
  bool hotPoint = type == 11 || type == 18;
  if (hotPoint && IsModel626MFamily() && CompareFWVersion("1035", app->str_FWVersion) != 2)
    hotPoint = HasCapability(2) != 0;
  app->b_HotPointState = hotPoint ? 2 : 1;
  // 5. A multi-channel recorder has no PTZ control button.
  if (app->b_MultiChannel)
    if (CWnd* ptz = GetDlgItem(IDC_PTZ_CONTROL)) ptz->ShowWindow(w32::SW_HIDE);
  // 6.
  InvalidatePanelStrip();
  return 1;
}

int CVelmoranDlg::ShowToolPanel(int show) {
  if (g_lpApp) g_lpApp->C_FunctionButtonGroup.Show(show);
  return 1;
}

void CVelmoranDlg::InvalidateAll() {
  if (m_hWnd) Invalidate(w32::TRUE);
}
