#include "config/video_setting_page.h"

#include <atomic>
#include <mutex>

#include "core/app_state.h"
#include "w32/controls.h"
#include "w32/resources.h"

using namespace w32;

IMPLEMENT_DYNCREATE(CSetIxtalCmdPage, CPropertyPage)

namespace {

constexpr int IDC_RESOLUTION = 1195, IDC_TYPE = 1196, IDC_QUALITY = 1197, IDC_BITRATE = 1198,
              IDC_BITRATE_LABEL = 1378, IDC_QUALITY_LABEL = 1379;

void RegisterVideoSettingTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.id = CSetIxtalCmdPage::IDD;
    t.caption = "Video Setting";
    t.style = WS_CHILD | WS_CAPTION;
    t.cx = 230;
    t.cy = 130;
    const DWORD v = WS_VISIBLE;
    const DWORD list = v | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    t.items = {
        DialogItem("Static", -1, "Video Type :", 8, 12, 50, 9, v | SS_LEFT),
        DialogItem("ComboBox", IDC_TYPE, "", 64, 10, 60, 60, list),
        DialogItem("Static", -1, "Resolution :", 8, 32, 50, 9, v | SS_LEFT),
        DialogItem("ComboBox", IDC_RESOLUTION, "", 64, 30, 60, 60, list),
        DialogItem("Static", IDC_QUALITY_LABEL, "Quality :", 8, 52, 50, 9, v | SS_LEFT),
        DialogItem("ComboBox", IDC_QUALITY, "", 64, 50, 60, 60, list),
        DialogItem("Static", IDC_BITRATE_LABEL, "BitRate :", 8, 52, 50, 9, v | SS_LEFT),
        DialogItem("ComboBox", IDC_BITRATE, "", 64, 50, 60, 90, list),
        DialogItem("Static", 1377, "Gop :", 8, 72, 50, 9, SS_LEFT),
        DialogItem("Edit", 1040, "", 64, 70, 40, 12, WS_BORDER | WS_DISABLED),
    };
    RegisterDialogTemplate(t);
  });
}

void Fill(HWND dlg, int id, std::initializer_list<const char*> texts) {
  SendDlgItemMessage(dlg, id, CB_RESETCONTENT, 0, 0);
  for (const char* s : texts)
    SendDlgItemMessage(dlg, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
}

}  // namespace

BEGIN_MESSAGE_MAP(CSetIxtalCmdPage, CPropertyPage)
ON_CBN_SELCHANGE(IDC_TYPE, &CSetIxtalCmdPage::OnSelchangeCombo1196)
ON_EN_CHANGE(1041, &CSetIxtalCmdPage::OnChangeEdit1041)
END_MESSAGE_MAP()

CSetIxtalCmdPage::CSetIxtalCmdPage() : CPropertyPage((RegisterVideoSettingTemplate(), IDD)) {}

void CSetIxtalCmdPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_CBIndex(dx, IDC_RESOLUTION, m_iResolution);
  DDX_CBIndex(dx, IDC_TYPE, m_iVideoType);
  DDX_CBIndex(dx, IDC_QUALITY, m_iJpegQuality);
  DDX_CBIndex(dx, IDC_BITRATE, m_iBitRate);
}

BOOL CSetIxtalCmdPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!g_lpApp) return TRUE;
  CAppState& app = *g_lpApp;
  // The decode thread writes the frame size as it goes.
  m_wFrameWidth = std::atomic_ref<WORD>(app.w_FrameWidth).load(std::memory_order_relaxed);
  m_wFrameHeight = std::atomic_ref<WORD>(app.w_FrameHeight).load(std::memory_order_relaxed);
  if (app.b_VideoMode == 1)
    Fill(m_hWnd, IDC_RESOLUTION, {"704 x 576", "352 x 288", "176 x 144"});
  else
    Fill(m_hWnd, IDC_RESOLUTION, {"704 x 480", "352 x 240", "176 x 112"});
  Fill(m_hWnd, IDC_TYPE, {"JPEG", "MPEG4"});
  Fill(m_hWnd, IDC_QUALITY, {"Low", "Middle", "High"});
  Fill(m_hWnd, IDC_BITRATE, {"512K", "640K", "1M", "1.5M", "2M", "3M", "Local"});

  const int w = m_wFrameWidth, h = m_wFrameHeight;
  if (w == 176 && (h == 112 || h == 144))
    m_iResolution = 2;
  else if (w == 352 && (h == 240 || h == 288))
    m_iResolution = 1;
  else if (w == 704 && (h == 480 || h == 576))
    m_iResolution = 0;

  const BYTE* record = app.b_ImageSetting;
  const int quality = record[11];
  if (quality >= 1 && quality <= 49)
    m_iJpegQuality = 0;
  else if (quality >= 50 && quality <= 69)
    m_iJpegQuality = 1;
  else if (quality >= 70 && quality <= 100)
    m_iJpegQuality = 2;

  const int code = record[4] | (record[5] << 8);
  static const int kBitRateTops[] = {20, 33, 50, 67, 101, 152};
  m_iBitRate = 6;
  for (int i = 0; i < 6; ++i)
    if (code <= kBitRateTops[i]) {
      m_iBitRate = i;
      break;
    }

  if (record[2] == 0) {
    m_iVideoType = 0;
    ShowLayout(0);
  } else if (record[2] == 4) {
    m_iVideoType = 1;
    ShowLayout(1);
  }
  UpdateData(FALSE);
  return TRUE;
}

void CSetIxtalCmdPage::ShowLayout(int videoType) {
  const int jpeg = videoType == 0 ? SW_SHOW : SW_HIDE, mpeg = videoType == 0 ? SW_HIDE : SW_SHOW;
  ::w32::ShowWindow(::w32::GetDlgItem(m_hWnd, IDC_QUALITY), jpeg);
  ::w32::ShowWindow(::w32::GetDlgItem(m_hWnd, IDC_QUALITY_LABEL), jpeg);
  ::w32::ShowWindow(::w32::GetDlgItem(m_hWnd, IDC_BITRATE), mpeg);
  ::w32::ShowWindow(::w32::GetDlgItem(m_hWnd, IDC_BITRATE_LABEL), mpeg);
}

void CSetIxtalCmdPage::OnSelchangeCombo1196() {
  UpdateData(TRUE);
  if (m_iVideoType == 0 || m_iVideoType == 1) ShowLayout(m_iVideoType);
}

void CSetIxtalCmdPage::OnChangeEdit1041() {}
