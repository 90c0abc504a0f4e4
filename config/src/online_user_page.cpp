#include "config/online_user_page.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "config/sys_cfg.h"
#include "core/app_state.h"
#include "core/utilities.h"
#include "w32/controls.h"
#include "w32/msgbox.h"
#include "w32/resources.h"

using namespace w32;

IMPLEMENT_DYNCREATE(COnlineUserPage, CPropertyPage)

namespace {

constexpr int IDC_USER_LIST = 1349, IDC_REFRESH = 1311;
constexpr UINT IDS_GET_CONFIG_ERROR = 4029;
constexpr int kEntries = 5, kEntrySize = 24, kNameSize = 16;

void RegisterOnlineUserTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.id = COnlineUserPage::IDD;
    t.caption = "Online User Info";
    t.style = WS_CHILD | WS_CAPTION;
    t.cx = 230;
    t.cy = 130;
    const DWORD v = WS_VISIBLE;
    t.items = {
        DialogItem("Static", -1, "Online user information :", 4, 4, 150, 9, v | SS_LEFT),
        DialogItem(WC_LISTVIEW, IDC_USER_LIST, "", 4, 16, 222, 82,
                   v | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL),
        DialogItem("Button", IDC_REFRESH, "Info \nRefresh", 176, 102, 50, 24,
                   v | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE),
    };
    RegisterDialogTemplate(t);
  });
}

CString Text(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// Picture size texts by code: [table][code][PAL]. Table 0: 652M and the
// second family at opening; 1: 830T at opening; 2: the others, and every
// model after a refresh.
const char* const kSizes[3][3][2] = {
    {{"704*480", "704*576"}, {"352*240", "352*288"}, {"176*120", "176*144"}},
    {{"640*480", "640*480"}, {"320*240", "320*240"}, {"160*120", "160*120"}},
    {{"640*456", "640*552"}, {"320*228", "320*276"}, {"160*114", "160*138"}},
};

}  // namespace

BEGIN_MESSAGE_MAP(COnlineUserPage, CPropertyPage)
ON_BN_CLICKED(IDC_REFRESH, &COnlineUserPage::OnRefresh)
END_MESSAGE_MAP()

COnlineUserPage::COnlineUserPage() : CPropertyPage((RegisterOnlineUserTemplate(), IDD)) {}

void COnlineUserPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_USER_LIST, m_UserList);
}

BOOL COnlineUserPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_bChannelColumn = IsModel626MFamily() && IsMultiChannel();
  const bool narrow = m_bChannelColumn;
  m_UserList.InsertColumn(0, Text(2100), LVCFMT_LEFT, 40);
  m_UserList.InsertColumn(1, Text(2101), LVCFMT_LEFT, 80);
  m_UserList.InsertColumn(2, Text(2102), LVCFMT_LEFT, narrow ? 60 : 80);
  m_UserList.InsertColumn(3, Text(2111), LVCFMT_LEFT, narrow ? 60 : 80);
  m_UserList.InsertColumn(4, Text(2112), LVCFMT_LEFT, narrow ? 50 : 80);
  if (m_bChannelColumn) m_UserList.InsertColumn(5, Text(8572), LVCFMT_LEFT, 40);
  FillRows(false);
  return TRUE;
}

void COnlineUserPage::FillRows(bool refreshed) {
  m_wItemCount = 0;
  if (!g_lpApp) return;
  const BYTE* block = g_lpApp->SysCfgBlocks.ONLINE;
  const int table = refreshed                                ? 2
                    : (IsModel652M() || IsModel351HFamily()) ? 0
                    : IsModel830T()                          ? 1
                                                             : 2;
  const int pal = g_lpApp->b_VideoStandard ? 1 : 0;
  for (int i = 0; i < kEntries; ++i) {
    const BYTE* e = block + i * kEntrySize;
    if (e[0] == 0) continue;
    // A name of sixteen characters has no terminating zero.
    const CString name(reinterpret_cast<const char*>(e),
                       static_cast<int>(strnlen(reinterpret_cast<const char*>(e), kNameSize)));
    const int row = m_UserList.InsertItem(m_wItemCount, name);
    char address[20];
    std::snprintf(address, sizeof(address), "%d.%d.%d.%d", e[16], e[17], e[18], e[19]);
    m_UserList.SetItemText(row, 1, address);
    UINT level = 0;
    switch (e[20]) {
      case 0:
        level = 3013;
        break;
      case 10:
        level = 3012;
        break;
      case 20:
        level = 8332;
        break;
      case 30:
        level = 3011;
        break;
    }
    if (level) m_UserList.SetItemText(row, 2, Text(level));
    if (e[22] < 3) m_UserList.SetItemText(row, 3, kSizes[table][e[22]][pal]);
    if (e[23] < 3) m_UserList.SetItemText(row, 4, Text(2107 + e[23]));
    if (m_bChannelColumn) {
      char channel[16];
      std::snprintf(channel, sizeof(channel), "%2d", e[21]);
      m_UserList.SetItemText(row, 5, e[21] ? channel : "DVR");
    }
    ++m_wItemCount;
  }
}

void COnlineUserPage::OnRefresh() {
  if (!g_lpApp) return;
  BYTE* block = g_lpApp->SysCfgBlocks.ONLINE;
  std::memset(block, 0, sizeof(g_lpApp->SysCfgBlocks.ONLINE));
  if (!GetSysCfg(SYSCFG_ONLINE, block, sizeof(g_lpApp->SysCfgBlocks.ONLINE))) {
    AfxMessageBox(IDS_GET_CONFIG_ERROR);
    return;
  }
  m_UserList.DeleteAllItems();
  FillRows(true);
}
