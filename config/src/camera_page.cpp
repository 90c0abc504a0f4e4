// The camera page: the channel rows from the DVRLIVE and DVRREC blocks and
// the edit procedure that writes an accepted edit back into them.
#include "config/camera_page.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "config/camera_edit_dlg.h"
#include "core/app_state.h"
#include "w32/controls.h"
#include "w32/msgbox.h"
#include "w32/resources.h"

using namespace w32;

namespace {

constexpr int IDC_CAMERA_LIST = 1425;
constexpr int IDC_CAMERA_EDIT = 1068;
constexpr UINT IDS_NO_ITEM = 4046;

void RegisterCameraPageTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.id = CameraPage::IDD;
    t.caption = "DVR";
    t.style = WS_CHILD | WS_CAPTION;
    t.cx = 230;
    t.cy = 130;
    const DWORD v = WS_VISIBLE | WS_TABSTOP;
    t.items = {
        DialogItem(WC_LISTVIEW, IDC_CAMERA_LIST, "", 4, 4, 222, 104,
                   v | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS),
        DialogItem("Button", IDC_CAMERA_EDIT, "Edit", 176, 112, 50, 14, v | BS_PUSHBUTTON),
    };
    RegisterDialogTemplate(t);
  });
}

// The channel count of the model; the family's largest for another model.
int RowCount() {
  const CString id = g_lpApp ? g_lpApp->str_ProductID : CString();
  if (id == "618M") return 8;
  if (id == "614M") return 4;
  return 16;
}

const char* YesNo(BYTE v) { return v == 1 ? "YES" : "NO"; }

// A stored title up to its first zero or its six characters.
CString TitleText(const BYTE* title) {
  return CString(reinterpret_cast<const char*>(title),
                 static_cast<int>(strnlen(reinterpret_cast<const char*>(title), 6)));
}

}  // namespace

BEGIN_MESSAGE_MAP(CameraPage, CPropertyPage)
ON_BN_CLICKED(IDC_CAMERA_EDIT, &CameraPage::OnButtonEdit)
ON_NOTIFY(NM_DBLCLK, IDC_CAMERA_LIST, &CameraPage::OnDblclkList1425)
END_MESSAGE_MAP()

CameraPage::CameraPage() : CPropertyPage((RegisterCameraPageTemplate(), IDD)) {}

void CameraPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_CAMERA_LIST, m_CameraList);
}

BOOL CameraPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  struct Column {
    UINT id;
    int width;
  };
  m_CameraList.InsertColumn(0, "NO.", LVCFMT_LEFT, 35);
  const Column columns[] = {{8560, 65}, {8561, 30}, {8562, 30}, {8563, 30},
                            {8564, 30}, {8565, 40}, {8566, 35}};
  int col = 1;
  for (const Column& c : columns) {
    CString heading;
    heading.LoadString(c.id);
    m_CameraList.InsertColumn(col++, heading, LVCFMT_LEFT, c.width);
  }
  if (g_lpApp) {
    const SysCfgBlockSet& b = g_lpApp->SysCfgBlocks;
    const int rows = RowCount();
    for (int ch = 0; ch < rows; ++ch) {
      char label[16];
      std::snprintf(label, sizeof(label), "%2d", ch + 1);
      m_CameraList.InsertItem(ch, label);
      std::memcpy(m_Titles[ch], b.DVRLIVE + 116 + 6 * ch, 6);
      m_bBR[ch] = b.DVRLIVE[4 + ch];
      m_bCT[ch] = b.DVRLIVE[20 + ch];
      m_bHU[ch] = b.DVRLIVE[36 + ch];
      m_bSU[ch] = b.DVRLIVE[52 + ch];
      m_bCovert[ch] = b.DVRLIVE[84 + ch];
      m_bRecord[ch] = b.DVRREC[20 + ch];
      ShowRow(ch);
    }
  }
  m_CameraList.SetExtendedStyle(m_CameraList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  UpdateData(FALSE);
  return TRUE;
}

void CameraPage::ShowRow(int ch) {
  char n[16];
  m_CameraList.SetItemText(ch, 1, TitleText(m_Titles[ch]));
  const BYTE* values[] = {m_bBR, m_bCT, m_bSU, m_bHU};
  for (int i = 0; i < 4; ++i) {
    std::snprintf(n, sizeof(n), "%u", values[i][ch]);
    m_CameraList.SetItemText(ch, 2 + i, n);
  }
  m_CameraList.SetItemText(ch, 6, YesNo(m_bCovert[ch]));
  m_CameraList.SetItemText(ch, 7, YesNo(m_bRecord[ch]));
}

void CameraPage::OnButtonEdit() {
  const int ch = m_CameraList.GetNextItem(-1, LVNI_SELECTED);
  if (ch < 0) {
    AfxMessageBox(IDS_NO_ITEM);
    return;
  }
  EditChannel(ch);
}

void CameraPage::OnDblclkList1425(NMHDR*, LRESULT* result) {
  OnButtonEdit();
  *result = 0;
}

void CameraPage::EditChannel(int ch) {
  if (ch >= kChannels) return;
  CCameraEditDlg dlg(this);
  dlg.m_strChannelNo.Format("%d", ch + 1);
  dlg.m_iBR = m_bBR[ch];
  dlg.m_iCT = m_bCT[ch];
  dlg.m_iSU = m_bSU[ch];
  dlg.m_iHU = m_bHU[ch];
  dlg.m_strInitTitle = TitleText(m_Titles[ch]);
  dlg.m_iCovert = m_bCovert[ch];
  dlg.m_iRecord = m_bRecord[ch];
  if (dlg.DoModal() == IDOK) {
    auto store = [this](BYTE& entry, int value) {
      if (entry != static_cast<BYTE>(value)) {
        entry = static_cast<BYTE>(value);
        m_fLiveChanged = 1;
      }
    };
    store(m_bBR[ch], dlg.m_iBR);
    store(m_bCT[ch], dlg.m_iCT);
    store(m_bSU[ch], dlg.m_iSU);
    store(m_bHU[ch], dlg.m_iHU);
    if (dlg.m_strTitle != TitleText(m_Titles[ch])) {
      std::memset(m_Titles[ch], 0, 6);
      const int n = dlg.m_strTitle.GetLength() < 6 ? dlg.m_strTitle.GetLength() : 6;
      std::memcpy(m_Titles[ch], static_cast<const char*>(dlg.m_strTitle), static_cast<size_t>(n));
      m_fLiveChanged = 1;
    }
    // A list left without a selection (a stored value it does not offer)
    // gives back the value it was given.
    if (dlg.m_iCovert >= 0) store(m_bCovert[ch], dlg.m_iCovert);
    if (dlg.m_iRecord >= 0 && m_bRecord[ch] != static_cast<BYTE>(dlg.m_iRecord)) {
      m_bRecord[ch] = static_cast<BYTE>(dlg.m_iRecord);
      m_fRecChanged = 1;
    }
  }
  if ((m_fLiveChanged || m_fRecChanged) && g_lpApp) {
    ShowRow(ch);
    SysCfgBlockSet& b = g_lpApp->SysCfgBlocks;
    std::memcpy(b.DVRLIVE + 116 + 6 * ch, m_Titles[ch], 6);
    b.DVRLIVE[4 + ch] = m_bBR[ch];
    b.DVRLIVE[20 + ch] = m_bCT[ch];
    b.DVRLIVE[36 + ch] = m_bHU[ch];
    b.DVRLIVE[52 + ch] = m_bSU[ch];
    b.DVRLIVE[84 + ch] = m_bCovert[ch];
    b.DVRREC[20 + ch] = m_bRecord[ch];
  }
}
