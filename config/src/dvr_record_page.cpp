// The "Record Setting" page: the recorder's record settings from
// "/GetRecordSetting.cgi", with rate lists computed from the channel count,
// the video type and the image size.
#include "config/dvr_record_page.h"

#include <cstdio>
#include <mutex>

#include "config/dvr_date_page.h"
#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "w32/controls.h"
#include "w32/resources.h"

using namespace w32;

// rate = (base << image size) >> (channel class + entry), base 120 or 100.
const WORD g_RecordIpsTable[3][2][3][4] = {
    {{{120, 60, 30, 15}, {240, 120, 60, 30}, {480, 240, 120, 60}},
     {{100, 50, 25, 12}, {200, 100, 50, 25}, {400, 200, 100, 50}}},
    {{{60, 30, 15, 7}, {120, 60, 30, 15}, {240, 120, 60, 30}},
     {{50, 25, 12, 6}, {100, 50, 25, 12}, {200, 100, 50, 25}}},
    {{{30, 15, 7, 3}, {60, 30, 15, 7}, {120, 60, 30, 15}},
     {{25, 12, 6, 3}, {50, 25, 12, 6}, {100, 50, 25, 12}}},
};

namespace {

constexpr WORD kTimeout = 15;
constexpr int kReplySize = 1024;

constexpr int kAllControls[] = {1483, 1484, 1485, 1486, 1487, 1488, 1489, 1490, 1197,
                                1195, 1198, 1491, 1492, 1493, 1494, 1496, 1497};
constexpr int kRateLists[] = {DVRRecordPage::kManualRate, DVRRecordPage::kEventRate,
                              DVRRecordPage::kTimerRate};
constexpr BYTE kQualities[] = {6, 8, 10, 16};

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    const DWORD vis = WS_VISIBLE | WS_TABSTOP;
    const DWORD radio = vis | BS_RADIOBUTTON;
    const DWORD list = vis | WS_VSCROLL | CBS_DROPDOWNLIST;
    const DWORD group = WS_VISIBLE | BS_GROUPBOX;
    DialogTemplate t;
    t.id = DVRRecordPage::IDD;
    t.caption = "Record Setting";
    t.style = WS_CHILD | WS_CAPTION;
    t.cx = 230;
    t.cy = 130;
    // A YES/NO group with an optional rate list.
    auto yesNo = [&](const char* title, int yes, int no, int rate, int y) {
      t.items.push_back(DialogItem("Button", -1, title, 4, y, 110, 30, group));
      t.items.push_back(DialogItem("Button", yes, "YES", 10, y + 13, 28, 10, radio | WS_GROUP));
      t.items.push_back(DialogItem("Button", no, "NO", 40, y + 13, 24, 10, radio));
      if (rate != 0) {
        t.items.push_back(DialogItem("Static", -1, "IPS :", 66, y + 13, 18, 10, WS_VISIBLE));
        t.items.push_back(DialogItem("ComboBox", rate, "", 84, y + 11, 28, 80, list));
      }
    };
    yesNo("MANUAL RECORD", 1483, 1484, 1195, 2);
    yesNo("EVENT RECORD", 1485, 1486, 1198, 33);
    yesNo("TIMER RECORD", 1487, 1488, 1197, 64);
    yesNo("OVERWRITE", 1489, 1490, 0, 95);
    t.items.push_back(DialogItem("Button", -1, "RECORD IMG SIZE", 118, 2, 108, 30, group));
    t.items.push_back(DialogItem("Button", 1491, "FRAME", 124, 15, 32, 10, radio | WS_GROUP));
    t.items.push_back(DialogItem("Button", 1492, "FIELD", 158, 15, 30, 10, radio));
    t.items.push_back(DialogItem("Button", 1493, "CIF", 192, 15, 28, 10, radio));
    t.items.push_back(DialogItem("Button", -1, "RECORD QUALITY", 118, 33, 108, 30, group));
    DialogItemTemplate quality = DialogItem("ComboBox", 1494, "", 124, 44, 60, 80, list);
    quality.listItems = {"BEST", "HIGH", "NORMAL", "BASIC"};
    t.items.push_back(quality);
    t.items.push_back(DialogItem("Button", -1, "TOTAL IPS SHARE", 118, 64, 108, 30, group));
    t.items.push_back(DialogItem("Button", 1496, "FIX", 124, 77, 30, 10, radio | WS_GROUP));
    t.items.push_back(DialogItem("Button", 1497, "GROUP", 158, 77, 36, 10, radio));
    RegisterDialogTemplate(t);
  });
}

int ChannelClass() {
  const BYTE channels = g_lpApp != nullptr ? g_lpApp->C_ChannelBar.GetChannelCount() : 0;
  return channels == 16 ? 0 : channels == 8 ? 1 : 2;
}

}  // namespace

IMPLEMENT_DYNCREATE(DVRRecordPage, CPropertyPage)

BEGIN_MESSAGE_MAP(DVRRecordPage, CPropertyPage)
ON_BN_CLICKED(1483, &DVRRecordPage::OnRadio1483)
ON_BN_CLICKED(1484, &DVRRecordPage::OnRadio1484)
ON_BN_CLICKED(1485, &DVRRecordPage::OnRadio1485)
ON_BN_CLICKED(1486, &DVRRecordPage::OnRadio1486)
ON_BN_CLICKED(1487, &DVRRecordPage::OnRadio1487)
ON_BN_CLICKED(1488, &DVRRecordPage::OnRadio1488)
ON_BN_CLICKED(1489, &DVRRecordPage::OnRadio1489)
ON_BN_CLICKED(1490, &DVRRecordPage::OnRadio1490)
ON_BN_CLICKED(1491, &DVRRecordPage::OnRadio1491)
ON_BN_CLICKED(1492, &DVRRecordPage::OnRadio1492)
ON_BN_CLICKED(1493, &DVRRecordPage::OnRadio1493)
ON_BN_CLICKED(1496, &DVRRecordPage::OnRadio1496)
ON_BN_CLICKED(1497, &DVRRecordPage::OnRadio1497)
ON_CBN_SELCHANGE(1494, &DVRRecordPage::OnSelchangeCombo1494)
ON_CBN_SELCHANGE(1197, &DVRRecordPage::OnSelchangeCombo1197)
ON_CBN_SELCHANGE(1195, &DVRRecordPage::OnSelchangeCombo1195)
ON_CBN_SELCHANGE(1198, &DVRRecordPage::OnSelchangeCombo1198)
END_MESSAGE_MAP()

DVRRecordPage::DVRRecordPage() : CPropertyPage(IDD) { RegisterTemplate(); }

DVRRecordPage::~DVRRecordPage() = default;

void DVRRecordPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_CBIndex(dx, kEventRate, m_iEventIps);
  DDX_CBIndex(dx, kManualRate, m_iManualIps);
  DDX_CBIndex(dx, kTimerRate, m_iTimerIps);
  DDX_CBIndex(dx, kQuality, m_iQuality);
}

void DVRRecordPage::ShowPair(BYTE value, int yes, int no) {
  CheckDlgButton(yes, value ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(no, value ? BST_UNCHECKED : BST_CHECKED);
}

void DVRRecordPage::SetPair(BYTE& member, int yes, int no, BYTE value) {
  member = value;
  ShowPair(value, yes, no);
}

void DVRRecordPage::FillRateLists(int imageSize) {
  for (int id : kRateLists) SendDlgItemMessage(id, CB_RESETCONTENT);
  const BYTE videoType = m_RecordSetting_Struct.bVideoType;
  // The table has rows for video types 0 and 1 and image sizes 0 to 2 only.
  if (videoType > 1 || imageSize < 0 || imageSize > 2) return;
  const int cls = ChannelClass();
  char text[16];
  for (int entry = 0; entry < 4; ++entry) {
    std::snprintf(text, sizeof text, "%d", g_RecordIpsTable[cls][videoType][imageSize][entry]);
    for (int id : {kManualRate, kEventRate, kTimerRate})
      SendDlgItemMessage(id, CB_INSERTSTRING, static_cast<WPARAM>(entry),
                         reinterpret_cast<LPARAM>(text));
  }
}

BOOL DVRRecordPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_fReadDone = 0;
  if (g_lpApp == nullptr || !IsModel626MFamily() ||
      CompareFWVersion("1058", g_lpApp->str_FWVersion) == 2 || !GetRecordSetting()) {
    for (int id : kAllControls)
      if (HWND h = ::w32::GetDlgItem(m_hWnd, id)) ::w32::EnableWindow(h, FALSE);
    return TRUE;
  }
  const DvrRecordSetting& r = m_RecordSetting_Struct;
  m_fManualRecord = r.bManual;
  m_fEventRecord = r.bEvent;
  m_fTimerRecord = r.bTimer;
  m_fOverwrite = r.bOverwrite;
  ShowPair(m_fManualRecord, kManualYes, kManualNo);
  ShowPair(m_fEventRecord, kEventYes, kEventNo);
  ShowPair(m_fTimerRecord, kTimerYes, kTimerNo);
  FillRateLists(r.bRecMode);
  m_iEventIps = r.bEventRate;
  m_iManualIps = r.bManualRate;
  m_iTimerIps = r.bTimerRate;
  const int sizeButtons[] = {kFrame, kField, kCif};
  for (int bit = 0; bit < 3; ++bit)
    if (!(r.bSupportMode & (1 << bit))) GetDlgItem(sizeButtons[bit])->ShowWindow(SW_HIDE);
  ShowPair(m_fOverwrite, kOverwriteYes, kOverwriteNo);
  m_bRecMode = r.bRecMode;
  if (m_bRecMode <= 2) CheckImageSize(sizeButtons[m_bRecMode]);
  if (r.bSupportIpsShare != 3) {
    GetDlgItem(kFix)->EnableWindow(FALSE);
    GetDlgItem(kGroup)->EnableWindow(FALSE);
  }
  m_bQuality = r.bQuality;
  m_iQuality = -1;
  for (int i = 0; i < 4; ++i)
    if (kQualities[i] == m_bQuality) m_iQuality = i;
  m_fRecordFix = r.bRecordFix;
  ShowPair(m_fRecordFix, kFix, kGroup);
  UpdateData(FALSE);
  m_fReadDone = 1;
  return TRUE;
}

int DVRRecordPage::GetRecordSetting() {
  CCgiRequest request(CGI_GET_RECORD_SETTING);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  char reply[kReplySize] = {};  // the transport fills all but the last byte
  LONG length = 0;
  if (!IxtalSendCommand(CGI_GET_RECORD_SETTING, request.GetBuffer(), nullptr, 0, nullptr, reply,
                        kReplySize - 1, &length, kTimeout, kTimeout))
    return 0;
  DvrRecordSetting& r = m_RecordSetting_Struct;
  const std::pair<const char*, BYTE*> fields[] = {{"MANUAL", &r.bManual},
                                                  {"EVENT", &r.bEvent},
                                                  {"TIMER", &r.bTimer},
                                                  {"VIDEOTYPE", &r.bVideoType},
                                                  {"RECMODE", &r.bRecMode},
                                                  {"MANUALRATETYPE", &r.bManualRate},
                                                  {"MOTIONRATETYPE", &r.bEventRate},
                                                  {"TIMERRATETYPE", &r.bTimerRate},
                                                  {"OVERWRITE", &r.bOverwrite},
                                                  {"QUALITY", &r.bQuality},
                                                  {"RECORDFIX", &r.bRecordFix},
                                                  {"SUPPORTMODE", &r.bSupportMode},
                                                  {"SUPPORTIPSSHARE", &r.bSupportIpsShare}};
  long v = 0;
  for (const auto& [key, field] : fields)
    if (ReadDvrReplyValue(reply, key, &v)) *field = static_cast<BYTE>(v);
  return 1;
}

void DVRRecordPage::CheckImageSize(int id) {
  for (int b : {kFrame, kField, kCif}) CheckDlgButton(b, b == id ? BST_CHECKED : BST_UNCHECKED);
}

bool DVRRecordPage::ChangeImageSize(BYTE size) {
  // Rates the operator picked stay when the size stays.
  UpdateData(TRUE);
  if (m_bRecMode == size) return false;
  m_bRecMode = size;
  FillRateLists(size);
  m_iEventIps = m_iManualIps = m_iTimerIps = 0;
  return true;
}

void DVRRecordPage::OnRadio1491() {
  if (ChangeImageSize(0)) UpdateData(FALSE);
  GetDlgItem(kFix)->EnableWindow(TRUE);
  GetDlgItem(kGroup)->EnableWindow(TRUE);
  CheckImageSize(kFrame);
}

void DVRRecordPage::OnRadio1492() {
  ChangeImageSize(1);
  UpdateData(FALSE);
  CheckImageSize(kField);
}

void DVRRecordPage::OnRadio1493() {
  ChangeImageSize(2);
  m_fRecordFix = 1;
  GetDlgItem(kFix)->EnableWindow(FALSE);
  GetDlgItem(kGroup)->EnableWindow(FALSE);
  ShowPair(1, kFix, kGroup);
  CheckImageSize(kCif);
  UpdateData(FALSE);
}

void DVRRecordPage::OnSelchangeCombo1494() {
  UpdateData(TRUE);
  if (m_iQuality >= 0 && m_iQuality < 4) m_bQuality = kQualities[m_iQuality];
}
