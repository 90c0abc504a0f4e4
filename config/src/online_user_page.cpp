#include "config/online_user_page.h"

#include <algorithm>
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
// Column headings: "Name", "IP Address", "Level", "Resolution", "Quality", "CH".
constexpr UINT kHeadings[6] = {2100, 2101, 2102, 2111, 2112, 8572};
// Room a cell keeps around its text: the list's margins on either side.
constexpr int kCellPadding = 12;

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
  for (int c = 0; c < ColumnCount(); ++c)
    m_UserList.InsertColumn(c, Text(kHeadings[c]), LVCFMT_LEFT, OpeningWidth(c));
  FillRows(false);
  return TRUE;
}

int COnlineUserPage::ColumnCount() const { return m_bChannelColumn ? 6 : 5; }

int COnlineUserPage::OpeningWidth(int column) const {
  static const int kWide[6] = {40, 80, 80, 80, 80, 40}, kNarrow[6] = {40, 80, 60, 60, 50, 40};
  return (m_bChannelColumn ? kNarrow : kWide)[column];
}

void COnlineUserPage::FitColumns() {
  const HWND list = m_UserList.m_hWnd;
  HDC dc = ::w32::GetDC(list);
  if (dc == 0) return;
  HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(::w32::SendMessage(list, WM_GETFONT, 0, 0)));
  auto needed = [&](const CString& text) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
    return static_cast<int>(size.cx) + kCellPadding;
  };
  const int columns = ColumnCount();
  int fit[6] = {}, widths[6] = {};
  for (int c = 0; c < columns; ++c) {
    fit[c] = needed(Text(kHeadings[c]));
    for (int r = 0; r < m_wItemCount; ++r)
      fit[c] = std::max(fit[c], needed(m_UserList.GetItemText(r, c)));
    widths[c] = std::max(OpeningWidth(c), fit[c]);
  }
  SelectObject(dc, old);
  ::w32::ReleaseDC(list, dc);
  // Where they pass the list the columns keep only what their texts need,
  // and then the name column gives way (down to its heading).
  RECT client{};
  ::w32::GetClientRect(list, &client);
  auto excess = [&] {
    int total = 0;
    for (int c = 0; c < columns; ++c) total += widths[c];
    return total - (client.right - client.left);
  };
  if (excess() > 0)
    for (int c = 0; c < columns; ++c) widths[c] = fit[c];
  const int heading = needed(Text(kHeadings[0]));
  if (excess() > 0) widths[0] = std::max(heading, widths[0] - excess());
  for (int c = 0; c < columns; ++c) m_UserList.SetColumnWidth(c, widths[c]);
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
  // Every text shows whole: the columns grow to their headings and cells.
  FitColumns();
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
