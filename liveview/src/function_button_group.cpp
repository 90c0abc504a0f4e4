#include "liveview/function_button_group.h"

#include "core/app_state.h"
#include "core/utilities.h"
#include "liveview/main_window_tables.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "w32/user.h"

namespace {

constexpr w32::RECT kWide{688, 34, 714, 60};
constexpr w32::RECT kNarrow{336, 35, 362, 61};
#define NVR_RECTS \
  { kWide, kNarrow, kWide, kNarrow }

CVelmoranDlg* Window() { return g_lpApp ? g_lpApp->p_MainDialog : nullptr; }

}  // namespace

const FunctionButtonSkin FunctionButtonSkinTable[7] = {
    {NVR_RECTS,
     0x7,
     1002,
     {"BMP\\link.bmp", "BMP\\link_over.bmp", "BMP\\link_off.bmp", "BMP\\link_off_over.bmp"},
     {"BMP\\link_n.bmp", "BMP\\link_n.bmp", "BMP\\link_off_n.bmp", "BMP\\link_off_n.bmp"},
     64,
     0xF,
     1002,
     0,
     0x1},
    {NVR_RECTS,
     0x7,
     1007,
     {"BMP\\qvga.bmp", "BMP\\qvga_over.bmp", "BMP\\vga.bmp", "BMP\\vga_over.bmp"},
     {"BMP\\qvga_n.bmp", "BMP\\qvga_n.bmp", "BMP\\vga_n.bmp", "BMP\\vga_n.bmp"},
     16,
     0x3,
     1007,
     1,
     0x2},
    {NVR_RECTS,
     0x7,
     1008,
     {"BMP\\high.bmp", "BMP\\mid_over.bmp", "BMP\\mid.bmp", "BMP\\low_over.bmp", "BMP\\low.bmp",
      "BMP\\high_over.bmp"},
     {"BMP\\high_n.bmp", "BMP\\high_n.bmp", "BMP\\mid_n.bmp", "BMP\\mid_n.bmp", "BMP\\low_n.bmp",
      "BMP\\low_n.bmp"},
     16,
     0x3,
     1008,
     2,
     0x4},
    {NVR_RECTS,
     0x6,
     999,
     {"BMP\\Image_Quality.bmp", "BMP\\Image_Quality_over.bmp", "BMP\\Image_Quality_over.bmp"},
     {"BMP\\Image_Quality_n.bmp", "BMP\\Image_Quality_n.bmp", "BMP\\Image_Quality_n.bmp"},
     1,
     0x3,
     999,
     3,
     0x8},
    {NVR_RECTS,
     0x7,
     1004,
     {"BMP\\snapshoot.bmp", "BMP\\snapshoot_over.bmp", "BMP\\snapshoot_down.bmp"},
     {"BMP\\snapshoot_n.bmp", "BMP\\snapshoot_n.bmp", "BMP\\snapshoot_n.bmp"},
     32,
     0xB,
     1004,
     4,
     0x10},
    {NVR_RECTS,
     0x7,
     1005,
     {"BMP\\Record_Button.bmp", "BMP\\Record_Button_over.bmp", "BMP\\Recording_Button.bmp",
      "BMP\\Recording_Button_over.bmp"},
     {"BMP\\Record_Button_n.bmp", "BMP\\Record_Button_n.bmp", "BMP\\Record_Button_n.bmp",
      "BMP\\Record_Button_n.bmp"},
     64,
     0xB,
     1005,
     5,
     0x20},
    {NVR_RECTS,
     0x7,
     1006,
     {"BMP\\system_setting.bmp", "BMP\\system_setting_over.bmp", "BMP\\system_setting_over.bmp"},
     {"BMP\\system_setting_n.bmp", "BMP\\system_setting_n.bmp", "BMP\\system_setting_n.bmp"},
     1,
     0x1,
     1006,
     6,
     0x40},
};
#undef NVR_RECTS

CFunctionButtonGroup::CFunctionButtonGroup() = default;

CFunctionButtonGroup::~CFunctionButtonGroup() = default;

const FunctionButtonSkin* CFunctionButtonGroup::RowOf(int i) const {
  int seen = -1;
  for (const FunctionButtonSkin& row : FunctionButtonSkinTable)
    if (row.kindMask & m_bKindMask)
      if (++seen == i) return &row;
  return nullptr;
}

int CFunctionButtonGroup::CreateButtons(std::string_view id) {
  if (id == "626M" || id == "618M" || id == "614M") {
    const bool multi = IsMultiChannel() != 0;
    m_bCount = multi ? 7 : 6;
    m_bKindMask = multi ? 0x2 : 0x1;
  } else if (id == "652M" || id == "830T") {
    m_bCount = 7, m_bKindMask = 0x2;
  } else if (id == "351H" || id == "353H" || id == "355H") {
    m_bCount = 7, m_bKindMask = 0x4;
  } else {
    return 0;
  }
  CVelmoranDlg* window = Window();
  if (!window) return 1;
  const int mode = LayoutModeOf(g_lpApp->w_LayoutIndex) & 3;
  for (int i = 0; i < m_bCount; ++i) {
    const FunctionButtonSkin* row = RowOf(i);
    if (!row) break;
    CVtxButton& b = window->m_GroupButtons[i];
    b.Create("",
             w32::WS_CHILD | w32::WS_VISIBLE | w32::WS_TABSTOP | w32::BS_BITMAP | w32::BS_OWNERDRAW,
             CRect(row->rect[mode]), window, row->id);
    if (!window->m_pToolTip) continue;
    if (row->identity == kRecordButton) {
      char first[50], second[50];
      LoadToggleCaptions(1005, first, second);
      window->m_pToolTip->AddTool(&b, first);
    } else {
      window->m_pToolTip->AddTool(&b, row->tooltip);
    }
  }
  return 1;
}

int CFunctionButtonGroup::ApplySkin(int) {
  CVelmoranDlg* window = Window();
  if (!window) return 1;
  const int level = g_lpApp->b_UserLevelRow & 3;
  for (int i = 0; i < m_bCount; ++i) {
    const FunctionButtonSkin* row = RowOf(i);
    CVtxButton& b = window->m_GroupButtons[i];
    if (!row || !b.m_hWnd) continue;
    const bool allowed = (row->levels >> level) & 1;
    const char* const* paths = allowed ? row->allowed : row->refused;
    if (!allowed) b.EnableWindow(w32::FALSE);
    int named = 0;
    for (int p = 0; p < 6; ++p)
      if (row->allowed[p] && *row->allowed[p]) ++named;
    const int pairs = (named + 1) / 2;
    if (row->kind == 16 || row->kind == 64) {
      VtxImagePair list[3];
      for (int k = 0; k < pairs; ++k) list[k] = {paths[k * 2], paths[k * 2 + 1]};
      b.LoadButtonBitmap(pairs, list, row->kind);
    } else if (row->kind == 1 || row->kind == 32) {
      b.LoadButtonBitmap(paths[0], paths[1], paths[2], row->kind);
    }
  }
  return 1;
}

int CFunctionButtonGroup::Relayout(int) {
  CVelmoranDlg* window = Window();
  if (!window || !m_bCount) return 1;
  const w32::RECT& r = FunctionButtonSkinTable[0].rect[LayoutModeOf(g_lpApp->w_LayoutIndex) & 3];
  const int w = r.right - r.left, h = r.bottom - r.top;
  for (int i = m_bCount - 1, k = 0; i >= 0; --i, ++k) {
    CVtxButton& b = window->m_GroupButtons[i];
    if (b.m_hWnd) b.MoveWindow(r.left - k * w, r.top, w, h, w32::FALSE);
  }
  return 1;
}

int CFunctionButtonGroup::Show(int flag) {
  CVelmoranDlg* window = Window();
  if (!window || (flag != 0 && flag != 1)) return 1;
  for (int i = 0; i < m_bCount; ++i) {
    CVtxButton& b = window->m_GroupButtons[i];
    if (b.m_hWnd) b.ShowWindow(flag ? w32::SW_SHOW : w32::SW_HIDE);
  }
  return 1;
}

int CFunctionButtonGroup::SetButtonPressed(unsigned bits, int image) {
  for (int r = 0; r < 7; ++r)
    if (FunctionButtonSkinTable[r].identity & bits) {
      m_nImages[r] = image;
      break;
    }
  CVelmoranDlg* window = Window();
  if (!window || !window->m_hWnd) return 1;
  for (int i = 0; i < m_bCount; ++i) {
    const FunctionButtonSkin* row = RowOf(i);
    if (!row || !(row->identity & bits)) continue;
    CVtxButton& b = window->m_GroupButtons[i];
    if (!b.m_hWnd) break;
    // Controls are changed on their window's thread.
    if (w32::GetWindowThreadProcessId(window->m_hWnd, nullptr) == w32::GetCurrentThreadId())
      b.SetImageIndex(image);
    else
      PostWindowMessage(window->m_hWnd, WM_BUTTONIMAGE, row->id, image);
    break;
  }
  return 1;
}

int CFunctionButtonGroup::ButtonImage(unsigned bit) const {
  for (int r = 0; r < 7; ++r)
    if (FunctionButtonSkinTable[r].identity & bit) return m_nImages[r].load();
  return 0;
}
