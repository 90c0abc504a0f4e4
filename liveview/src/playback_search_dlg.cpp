// The playback search dialog of the main window.
#include "liveview/playback_search_dlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "archive/search_list.h"
#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/transport.h"
#include "w32/controls.h"
#include "w32/resources.h"
#include "w32/user.h"

using namespace w32;

namespace {

constexpr WORD kTimeout = 15;
constexpr DWORD kReplySize = 1024;
constexpr int kSearchType = 1511, kDisk = 1514, kChannel = 1515, kEventType = 1519, kDate = 1521,
              kTime = 1525;

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.id = CPlaybackSearchDlg::IDD;
    t.caption = "Playback Search";
    t.style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    t.cx = 200;
    t.cy = 176;
    const DWORD vis = WS_VISIBLE | WS_TABSTOP;
    const DWORD combo = vis | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT;
    t.items = {
        DialogItem("Static", -1, "Search Type :", 12, 12, 60, 10, WS_VISIBLE),
        DialogItem(WC_COMBOBOX, kSearchType, "", 80, 10, 100, 60, combo),
        DialogItem("Static", -1, "HDD Num :", 12, 30, 60, 10, WS_VISIBLE),
        DialogItem(WC_COMBOBOX, kDisk, "", 80, 28, 100, 80, combo),
        DialogItem("Static", -1, "Channel Num :", 12, 48, 60, 10, WS_VISIBLE),
        DialogItem(WC_COMBOBOX, kChannel, "", 80, 46, 100, 100, combo),
        DialogItem("Static", -1, "Event Type :", 12, 66, 60, 10, WS_VISIBLE),
        DialogItem(WC_COMBOBOX, kEventType, "", 80, 64, 100, 60, combo),
        DialogItem("Button", -1, "Date && Time", 8, 86, 184, 54, WS_VISIBLE | BS_GROUPBOX),
        DialogItem(DATETIMEPICK_CLASS, kDate, "", 20, 100, 160, 14, vis | DTS_SHORTDATEFORMAT),
        DialogItem(DATETIMEPICK_CLASS, kTime, "", 20, 120, 160, 14, vis | DTS_TIMEFORMAT),
        DialogItem("Button", IDOK, "OK", 40, 150, 54, 16, vis | BS_DEFPUSHBUTTON),
        DialogItem("Button", IDCANCEL, "Cancel", 106, 150, 54, 16, vis),
    };
    t.items[1].listItems = {"TIME SEARCH", "EVENT SEARCH"};
    t.items[7].listItems = {"MOTION", "ALARM"};
    RegisterDialogTemplate(t);
  });
}

// The channel count of the model; 0 for a model without channel search.
int ChannelCount() {
  const CString& id = g_lpApp->str_ProductID;
  if (id == "614M") return 4;
  if (id == "618M") return 8;
  if (id == "626M") return 16;
  return 0;
}

CString SelectedText(CComboBox* box) {
  CString text;
  const int sel = box->GetCurSel();
  if (sel >= 0) box->GetLBText(sel, text);
  return text;
}

}  // namespace

CString PlaybackDiskValue(const CString& text) {
  if (text == "ALL") return "ALL";
  static const char* const kNamed[] = {"MASTER1", "SLAVE1", "MASTER2", "SLAVE2"};
  for (int b = 0; b < 4; ++b)
    if (text == kNamed[b]) return CString(std::to_string(b).c_str());
  int k = 0;
  if (std::sscanf(text, "EXT-%d", &k) == 1) return CString(std::to_string(k + 3).c_str());
  return CString();
}

BEGIN_MESSAGE_MAP(CPlaybackSearchDlg, CDialog)
ON_CBN_SELCHANGE(kSearchType, &CPlaybackSearchDlg::OnSelchangeCombo1511)
END_MESSAGE_MAP()

CPlaybackSearchDlg::CPlaybackSearchDlg(CWnd* parent) : CDialog(IDD, parent) { RegisterTemplate(); }

CPlaybackSearchDlg::~CPlaybackSearchDlg() = default;

BOOL CPlaybackSearchDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_SearchTypeBox.SubclassDlgItem(kSearchType, this);
  m_DiskBox.SubclassDlgItem(kDisk, this);
  m_ChannelBox.SubclassDlgItem(kChannel, this);
  m_EventTypeBox.SubclassDlgItem(kEventType, this);
  m_DatePicker.SubclassDlgItem(kDate, this);
  m_TimePicker.SubclassDlgItem(kTime, this);
  m_pSearchType = &m_SearchTypeBox;
  m_pDisk = &m_DiskBox;
  m_pChannel = &m_ChannelBox;
  m_pEventType = &m_EventTypeBox;
  m_pDate = &m_DatePicker;
  m_pTime = &m_TimePicker;
  m_pDate->SetFormat("yyyy / MM / dd");
  m_pTime->SetFormat("HH : mm : ss");

  CCgiRequest request(CGI_GET_DVR_HDD);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  BYTE reply[kReplySize] = {};
  LONG length = 0;
  if (!IxtalSendCommand(CGI_GET_DVR_HDD, request.GetBuffer(), nullptr, 0, nullptr, reply,
                        kReplySize, &length, kTimeout, kTimeout))
    return TRUE;  // usable, but empty
  // A 32-byte bitmap of up to 256 disks and the byte after it.
  m_Disks = ReadHddList(reply);
  for (int b = 0; b < 256; ++b)
    if (m_Disks.Has(b)) m_pDisk->AddString(HddName(b));
  m_pDisk->AddString("ALL");

  const int channels = ChannelCount();
  for (int c = 1; c <= channels; ++c) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", c);
    m_pChannel->InsertString(c - 1, text);
  }
  if (channels == 0) return TRUE;
  for (CComboBox* box : {m_pSearchType, m_pDisk, m_pChannel, m_pEventType})
    box->SetCurSel(box->GetTopIndex());
  return TRUE;
}

void CPlaybackSearchDlg::OnSelchangeCombo1511() {
  const BOOL enable = SelectedText(m_pSearchType) == "TIME SEARCH" ? FALSE : TRUE;
  m_pChannel->EnableWindow(enable);
  m_pEventType->EnableWindow(enable);
}

void CPlaybackSearchDlg::OnOK() {
  SYSTEMTIME date{}, time{};
  m_pDate->GetTime(&date);
  m_pTime->GetTime(&time);
  const CString type = SelectedText(m_pSearchType);
  const bool event = type == "EVENT SEARCH";

  CCgiRequest request(CGI_SEARCH_PLAYBACK);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  if (event) {
    request.AddParam("searchType", "event");
    request.AddIntParam("channelNum", m_pChannel->GetCurSel());
    request.AddIntParam("eventType", SelectedText(m_pEventType) == "ALARM" ? 0 : 1);
  } else {
    request.AddParam("searchType", "time");
  }
  request.AddIntParam("year", date.wYear - 2000);
  request.AddIntParam("month", date.wMonth);
  request.AddIntParam("day", date.wDay);
  request.AddIntParam("hour", time.wHour);
  request.AddIntParam("min", time.wMinute);
  request.AddIntParam("sec", time.wSecond);
  request.AddParam("hddNum", PlaybackDiskValue(SelectedText(m_pDisk)));
  BYTE reply[kReplySize] = {};
  LONG length = 0;
  const int sent = IxtalSendCommand(CGI_SEARCH_PLAYBACK, request.GetBuffer(), nullptr, 0, nullptr,
                                    reply, kReplySize, &length, kTimeout, kTimeout);
  if (event && sent) EndDialog(IDOK);
}
