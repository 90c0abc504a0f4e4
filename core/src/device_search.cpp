#include "core/device_search.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/app_state.h"
#include "core/text_helpers.h"
#include "core/transport.h"
#include "w32/dialogs.h"
#include "w32/net.h"
#include "w32/resources.h"

using namespace w32;

CBlockingSocket g_sockBroadcast;

namespace {

constexpr int IDC_DEVICE_LIST = 1093, IDC_SEARCH_AGAIN = 1094, IDC_APPLY = 1095,
              IDC_RESET_DEFAULT = 1101, IDC_MAC = 1041, IDC_SERVER_IP = 1096, IDC_WEB_PORT = 1097,
              IDC_NET_MASK = 1098, IDC_GATEWAY = 1099, IDC_DNS = 1100;
constexpr int IDC_AUTH_USER = 1040, IDC_AUTH_PASSWORD = 1043;
constexpr UINT_PTR kTitleTimer = 1000;
constexpr int kFieldIds[6] = {IDC_MAC,      IDC_SERVER_IP, IDC_WEB_PORT,
                              IDC_NET_MASK, IDC_GATEWAY,   IDC_DNS};
constexpr int kButtonIds[4] = {IDC_APPLY, IDOK, IDC_SEARCH_AGAIN, IDC_RESET_DEFAULT};

DialogItemTemplate Item(const char* cls, int id, const char* text, int x, int y, int cx, int cy,
                        DWORD style) {
  DialogItemTemplate it;
  it.className = cls;
  it.id = id;
  it.text = text;
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  it.style = style | WS_VISIBLE;
  return it;
}

void RegisterTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    const DWORD edit = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    DialogTemplate t;
    t.id = IDD_DEVICE_SEARCH;
    t.caption = "SEARCH";
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    t.cx = 340;
    t.cy = 236;
    t.items = {
        Item("Button", -1, "Device List", 5, 4, 330, 118, BS_GROUPBOX),
        Item("SysListView32", IDC_DEVICE_LIST, "", 10, 15, 320, 102,
             WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP),
        Item("Button", -1, "Detail Info", 5, 124, 330, 84, BS_GROUPBOX),
        Item("Static", -1, "Mac Address :", 12, 137, 60, 10, SS_LEFT),
        Item("Edit", IDC_MAC, "", 75, 135, 90, 13, edit | ES_READONLY),
        Item("Static", -1, "Server IP :", 12, 155, 60, 10, SS_LEFT),
        Item("Edit", IDC_SERVER_IP, "", 75, 153, 90, 13, edit),
        Item("Static", -1, "Web Port :", 12, 173, 60, 10, SS_LEFT),
        Item("Edit", IDC_WEB_PORT, "", 75, 171, 90, 13, edit | ES_NUMBER),
        Item("Static", -1, "Net Mask :", 175, 137, 60, 10, SS_LEFT),
        Item("Edit", IDC_NET_MASK, "", 238, 135, 90, 13, edit),
        Item("Static", -1, "Gateway :", 175, 155, 60, 10, SS_LEFT),
        Item("Edit", IDC_GATEWAY, "", 238, 153, 90, 13, edit),
        Item("Static", -1, "DNS Server :", 175, 173, 60, 10, SS_LEFT),
        Item("Edit", IDC_DNS, "", 238, 171, 90, 13, edit),
        Item("Button", IDC_SEARCH_AGAIN, "SEARCH AGAIN", 10, 214, 75, 16, button),
        Item("Button", IDC_APPLY, "APPLY", 92, 214, 75, 16, button),
        Item("Button", IDC_RESET_DEFAULT, "RESET DEFAULT", 174, 214, 75, 16, button),
        Item("Button", IDOK, "OK", 256, 214, 75, 16, BS_DEFPUSHBUTTON | WS_TABSTOP),
    };
    RegisterDialogTemplate(t);

    DialogTemplate a;
    a.id = IDD_CONFIRM_AUTHORITY;
    a.caption = "Confirm Authority";
    a.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    a.cx = 160;
    a.cy = 70;
    a.items = {
        Item("Static", -1, "User name :", 8, 10, 50, 10, SS_LEFT),
        Item("Edit", IDC_AUTH_USER, "", 62, 8, 90, 13, edit),
        Item("Static", -1, "Password :", 8, 28, 50, 10, SS_LEFT),
        Item("Edit", IDC_AUTH_PASSWORD, "", 62, 26, 90, 13, edit | ES_PASSWORD),
        Item("Button", IDOK, "OK", 20, 48, 50, 15, BS_DEFPUSHBUTTON | WS_TABSTOP),
        Item("Button", IDCANCEL, "CANCEL", 90, 48, 50, 15, button),
    };
    RegisterDialogTemplate(a);
  });
}

// A word of a string-table text of two words ("Search\nStop_Search").
CString Word(UINT id, int index) {
  CString text;
  text.LoadString(id);
  int start = 0;
  for (int w = 0; w < index; ++w) {
    while (start < text.GetLength() && text[start] != '\n' && text[start] != ' ') ++start;
    while (start < text.GetLength() && (text[start] == '\n' || text[start] == ' ')) ++start;
  }
  int end = start;
  while (end < text.GetLength() && text[end] != '\n' && text[end] != ' ') ++end;
  return text.Mid(start, end - start);
}

CString Dotted(const BYTE* b) {
  CString s;
  s.Format("%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  return s;
}

void PutAddress(BYTE (&field)[4], const CString& text) {
  // At most four numbers: extra dots in the text are dropped, never written
  // past the field.
  SplitToInts(text, field, 4, ".");
}

void PutText16(char (&field)[16], const CString& text) {
  std::memset(field, 0, sizeof(field));
  std::memcpy(field, static_cast<const char*>(text),
              std::min<std::size_t>(text.GetLength(), sizeof(field) - 1));
}

CString LocalAddress() {
  std::lock_guard<std::mutex> g(SessionTextLock());
  return g_strLocalAddress;
}

// The socket on port 3332 that answers arrive at.
class AnswerSocket {
 public:
  // 0 ok, 1 the socket cannot be made, 2 it cannot be bound.
  int Open() {
    s_ = w32::socket(AF_INET, SOCK_DGRAM, 0);
    if (s_ == INVALID_SOCKET) return 1;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(kDiscoveryAnswerPort);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (w32::bind(s_, reinterpret_cast<sockaddr*>(&any), sizeof(any)) != 0) return 2;
    return 0;
  }
  // 1 a datagram is waiting, 0 none came in time, -1 the wait failed.
  int Wait(int seconds) {
    w32::fd_set set;
    FD_ZERO(&set);
    FD_SET(s_, &set);
    w32::timeval tv{seconds, 0};
    const int r = w32::select(0, &set, nullptr, nullptr, &tv);
    return r < 0 ? -1 : (r == 0 ? 0 : 1);
  }
  // Receives into a zeroed packet, so a short datagram leaves zeros behind
  // it, never the bytes of an earlier answer. Bytes or -1.
  int Receive(DiscoveryPacket* packet) {
    std::memset(packet, 0, sizeof(*packet));
    sockaddr_in from{};
    int len = sizeof(from);
    return w32::recvfrom(s_, reinterpret_cast<char*>(packet), sizeof(*packet), 0,
                         reinterpret_cast<sockaddr*>(&from), &len);
  }
  ~AnswerSocket() {
    if (s_ != INVALID_SOCKET) w32::closesocket(s_);
  }

 private:
  SOCKET s_ = INVALID_SOCKET;
};

}  // namespace

// ---- packets ----

DiscoveryPacket BuildSearchRequest(const char* localAddress) {
  DiscoveryPacket p;
  std::memset(&p, 0, sizeof(p));
  std::strcpy(p.szKeyword, "QK_SEARCH");
  p.bKind = kDiscoverySearch;
  SplitToInts(localAddress, p.bAddress, 4, ".");
  p.bPort[0] = kDiscoveryRequestPort & 0xFF;
  p.bPort[1] = kDiscoveryRequestPort >> 8;
  return p;
}

DiscoveryPacket BuildDeviceRequest(DiscoveryKind kind, const DiscoveryFields& f) {
  DiscoveryPacket p;
  std::memset(&p, 0, sizeof(p));
  std::strcpy(p.szKeyword, kind == kDiscoverySetAddress ? "QK_SET_IP" : "QK_RESET");
  p.bKind = kind;
  HexStringToBytes(f.mac, p.bMac, static_cast<int>(sizeof(p.bMac)), ':');
  PutText16(p.szUserName, f.userName);
  PutText16(p.szPassword, f.password);
  PutAddress(p.bAddress, f.address);
  PutAddress(p.bMask, f.mask);
  PutAddress(p.bGateway, f.gateway);
  PutAddress(p.bDns, f.dns);
  p.bPort[0] = static_cast<BYTE>(f.port);
  p.bPort[1] = static_cast<BYTE>(f.port >> 8);
  return p;
}

const char* DeviceTypeText(BYTE code, BYTE* recorded) {
  *recorded = code;
  switch (code) {
    case 50:
      return "Video Server";
    case 83:
      return "4CH MPEG4 DVR";
    case 85:
      return "8CH MPEG4 DVR";
    case 87:
      return "16CH MPEG4 DVR";
    case 113:
    case 114:
    case 115:
      return "4CH NETWORK DVR";
    case 118:
      return "9CH NETWORK DMR";
    case 119:
      return "16CH NETWORK DMR";
    case 128:
    case 132:
    case 138:
      return "4CH NETWORK MPEG2 DVR";
    default:
      *recorded = 50;
      return "Video Server";
  }
}

bool CanChangeNetwork(BYTE code) { return code == 50 || code == 83 || code == 85 || code == 87; }

SearchDeviceRecord ReadDiscoveryAnswer(const DiscoveryPacket& a) {
  SearchDeviceRecord r;
  r.mac.Format("%.2x:%.2x:%.2x:%.2x:%.2x:%.2x", a.bMac[0], a.bMac[1], a.bMac[2], a.bMac[3],
               a.bMac[4], a.bMac[5]);
  r.address = Dotted(a.bAddress);
  r.mask = Dotted(a.bMask);
  r.gateway = Dotted(a.bGateway);
  r.dns = Dotted(a.bDns);
  r.port = static_cast<DWORD>(a.bPort[0] | a.bPort[1] << 8);
  DeviceTypeText(a.bTypeOrStatus, &r.type);
  return r;
}

// ---- the authority dialog ----

BEGIN_MESSAGE_MAP(CConfirmAuthorityDlg, CDialog)
END_MESSAGE_MAP()

CConfirmAuthorityDlg::CConfirmAuthorityDlg(CWnd* parent)
    : CDialog((RegisterTemplates(), IDD_CONFIRM_AUTHORITY), parent) {}

CConfirmAuthorityDlg::~CConfirmAuthorityDlg() = default;

void CConfirmAuthorityDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_AUTH_USER, m_strUserName);
  DDV_MaxChars(dx, m_strUserName, 15);
  DDX_Text(dx, IDC_AUTH_PASSWORD, m_strPassword);
  DDV_MaxChars(dx, m_strPassword, 15);
}

// ---- the search dialog ----

BEGIN_MESSAGE_MAP(CDeviceSearchDlg, CDialog)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_DEVICE_LIST, &CDeviceSearchDlg::OnItemChanged)
ON_BN_CLICKED(IDC_SEARCH_AGAIN, &CDeviceSearchDlg::OnSearchAgain)
ON_BN_CLICKED(IDC_APPLY, &CDeviceSearchDlg::OnApply)
ON_BN_CLICKED(IDC_RESET_DEFAULT, &CDeviceSearchDlg::OnResetDefault)
ON_WM_TIMER()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDeviceSearchDlg::CDeviceSearchDlg(CWnd* parent)
    : CDialog((RegisterTemplates(), IDD_DEVICE_SEARCH), parent) {}

CDeviceSearchDlg::~CDeviceSearchDlg() {
  StopSearchThread();
  m_pDeviceList.clear();
}

void CDeviceSearchDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_DEVICE_LIST, m_listDevices);
  DDX_Text(dx, IDC_MAC, m_strMacAddress);
  DDV_MaxChars(dx, m_strMacAddress, 18);
  DDX_Text(dx, IDC_SERVER_IP, m_strIPAddress);
  DDV_MaxChars(dx, m_strIPAddress, 16);
  DDX_Text(dx, IDC_WEB_PORT, m_nWebPort);
  DDV_MinMaxInt(dx, m_nWebPort, 0, 9999);
  DDX_Text(dx, IDC_NET_MASK, m_strNetMask);
  DDX_Text(dx, IDC_GATEWAY, m_strGateway);
  DDX_Text(dx, IDC_DNS, m_strDnsServer);
}

BOOL CDeviceSearchDlg::PreTranslateMessage(MSG* msg) {
  // Escape never closes the search.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

void CDeviceSearchDlg::EnableControls(bool enable) {
  m_listDevices.EnableWindow(enable);
  for (int id : kButtonIds) ::w32::EnableWindow(::w32::GetDlgItem(m_hWnd, id), enable);
}

BOOL CDeviceSearchDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  char local[32] = {};
  CBlockingSocket::GetLocalIP(local);
  {
    std::lock_guard<std::mutex> g(SessionTextLock());
    g_strLocalAddress = local;
  }
  const int widths[5] = {120, 130, 60, 100, 90};
  for (int i = 0; i < 5; ++i) {
    CString caption;
    caption.LoadString(3022 + i);
    m_listDevices.InsertColumn(i, caption, LVCFMT_LEFT, widths[i]);
  }
  m_listDevices.SetExtendedStyle(m_listDevices.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  EnableControls(false);
  for (int id : kFieldIds) ::w32::EnableWindow(::w32::GetDlgItem(m_hWnd, id), FALSE);
  SetTimer(kTitleTimer, 300, nullptr);
  m_hReceiveThread =
      ::w32::CreateThread(nullptr, 1000, &CDeviceSearchDlg::ReceiveThread, this, 0, nullptr);
  return TRUE;
}

void CDeviceSearchDlg::OnShowWindow(BOOL show, UINT status) {
  CDialog::OnShowWindow(show, status);
  EnableControls(false);
  for (int id : {IDC_SERVER_IP, IDC_MAC, IDC_WEB_PORT})
    ::w32::EnableWindow(::w32::GetDlgItem(m_hWnd, id), FALSE);
}

void CDeviceSearchDlg::OnTimer(UINT_PTR id) {
  static const char* const kFormats[4] = {" %s .", " %s ..", " %s ...", " %s ...."};
  CString caption;
  caption.Format(kFormats[m_nTick % 4], static_cast<const char*>(Word(3028, 0)));
  SetWindowText(caption);
  ++m_nTick;
  CDialog::OnTimer(id);
}

void CDeviceSearchDlg::SendBroadcast(DiscoveryPacket packet) {
  const CSocketAddress local(LocalAddress(), kDiscoveryRequestPort);
  g_sockBroadcast.m_saTarget = CSocketAddress("255.255.255.255", kDiscoveryDevicePort);
  try {
    g_sockBroadcast.Create(SOCK_DGRAM);
    g_sockBroadcast.SetSockOpt();
    g_sockBroadcast.Bind(local);
  } catch (CBlockingSocketException* e) {
    e->Delete();
    g_sockBroadcast.Cleanup();
    return;
  }
  try {
    g_sockBroadcast.Sendto(reinterpret_cast<const char*>(&packet), sizeof(packet), 0);
  } catch (CBlockingSocketException* e) {
    e->Delete();
    AfxMessageBox("SendBroadCast is wrong", MB_OK);
  }
  try {
    g_sockBroadcast.Close();
  } catch (CBlockingSocketException* e) {
    e->Delete();
  }
  g_sockBroadcast.Cleanup();
}

int FindFirstDevice(int seconds, SearchDeviceRecord* found) {
  AnswerSocket answers;
  const bool listening = answers.Open() == 0;
  {
    // Closed on every way out, also when a terminated thread unwinds.
    struct Request {
      CBlockingSocket socket;
      ~Request() {
        try {
          socket.Close();
        } catch (CBlockingSocketException* e) {
          e->Delete();
        }
        socket.Cleanup();
      }
    } request;
    try {
      request.socket.Create(SOCK_DGRAM);
      request.socket.SetSockOpt();
      request.socket.Bind(CSocketAddress(LocalAddress(), kDiscoveryRequestPort));
    } catch (CBlockingSocketException* e) {
      e->Delete();
      return -1;
    }
    request.socket.m_saTarget = CSocketAddress("255.255.255.255", kDiscoveryDevicePort);
    const DiscoveryPacket packet = BuildSearchRequest(LocalAddress());
    try {
      request.socket.Sendto(reinterpret_cast<const char*>(&packet), sizeof(packet), 0);
    } catch (CBlockingSocketException* e) {
      e->Delete();
      return -2;
    }
  }
  if (!listening || answers.Wait(seconds) != 1) return 0;
  DiscoveryPacket answer;
  if (answers.Receive(&answer) < 0) return 0;
  *found = ReadDiscoveryAnswer(answer);
  return 1;
}

void CDeviceSearchDlg::EndSearch() {
  ::w32::KillTimer(m_hWnd, kTitleTimer);
  ::w32::SetWindowText(m_hWnd, Word(3028, 1));
}

DWORD CDeviceSearchDlg::ReceiveThread(LPVOID param) {
  auto* dlg = static_cast<CDeviceSearchDlg*>(param);
  const HWND h = dlg->m_hWnd;
  // The answer socket is bound before the request goes out, so a device
  // that answers at once is heard.
  AnswerSocket answers;
  if (answers.Open() != 0) {
    AfxMessageBox("Bind the connection is failed,please close dialog and try again", MB_OK);
    dlg->EndSearch();
    ::w32::EnableWindow(::w32::GetDlgItem(h, IDOK), TRUE);
    return 0;
  }
  dlg->SendBroadcast(BuildSearchRequest(LocalAddress()));
  const DWORD start = ::w32::GetTickCount();
  for (;;) {
    if (::w32::GetTickCount() - start >= 10000) break;
    if (answers.Wait(5) != 1) break;
    DiscoveryPacket packet;
    if (answers.Receive(&packet) < 0) break;
    const SearchDeviceRecord r = ReadDiscoveryAnswer(packet);
    ::w32::SetDlgItemText(h, IDC_MAC, r.mac);
    ::w32::SetDlgItemText(h, IDC_SERVER_IP, r.address);
    ::w32::SetDlgItemText(h, IDC_NET_MASK, r.mask);
    ::w32::SetDlgItemText(h, IDC_GATEWAY, r.gateway);
    ::w32::SetDlgItemText(h, IDC_DNS, r.dns);
    CString port;
    port.Format("%lu", static_cast<unsigned long>(r.port));
    ::w32::SetDlgItemText(h, IDC_WEB_PORT, port);
    dlg->AddDevice(packet);
    ::w32::InvalidateRect(h, nullptr, TRUE);
  }
  dlg->EnableControls(true);
  dlg->EndSearch();
  return 0;
}

void CDeviceSearchDlg::AddDevice(DiscoveryPacket answer) {
  SearchDeviceRecord r = ReadDiscoveryAnswer(answer);
  BYTE recorded = 0;
  const char* typeText = DeviceTypeText(answer.bTypeOrStatus, &recorded);
  m_listDevices.InsertItem(0, r.address);
  m_listDevices.SetItemText(0, 1, r.mac);
  CString port;
  port.Format("%lu", static_cast<unsigned long>(r.port));
  m_listDevices.SetItemText(0, 2, port);
  m_listDevices.SetItemText(0, 3, typeText);
  const CSettingINI& s = g_lpApp->C_SettingINI;
  if (answer.bMac[4] == s.m_wLastConnectionMAC1 && answer.bMac[5] == s.m_wLastConnectionMAC2)
    m_listDevices.SetItemText(0, 4, "PREVIOUS");
  r.key = m_nDeviceCount;
  m_pDeviceList.push_back(r);
  ++m_nDeviceCount;
}

SearchDeviceRecord* CDeviceSearchDlg::FindDevice(int key) {
  for (SearchDeviceRecord& r : m_pDeviceList)
    if (r.key == key) return &r;
  return nullptr;
}

void CDeviceSearchDlg::OnItemChanged(NMHDR* hdr, LRESULT* result) {
  *result = 0;
  const auto* nm = reinterpret_cast<const NMLISTVIEW*>(hdr);
  if (!(nm->uNewState & LVIS_SELECTED)) return;
  const int row = nm->iItem;
  m_nSelectedDevice = m_nDeviceCount - 1 - row;
  const SearchDeviceRecord* r = FindDevice(m_nSelectedDevice);
  if (r == nullptr) {
    AfxMessageBox("Get the index item is failed", MB_OK);
    return;
  }
  SetDlgItemText(IDC_MAC, r->mac);
  SetDlgItemText(IDC_SERVER_IP, r->address);
  SetDlgItemText(IDC_NET_MASK, r->mask);
  SetDlgItemText(IDC_GATEWAY, r->gateway);
  SetDlgItemText(IDC_DNS, r->dns);
  CString port;
  port.Format("%lu", static_cast<unsigned long>(r->port));
  SetDlgItemText(IDC_WEB_PORT, port);
  UpdateData(TRUE);
  for (int id : kFieldIds) ::w32::EnableWindow(::w32::GetDlgItem(m_hWnd, id), TRUE);
}

void CDeviceSearchDlg::StopSearchThread() {
  if (m_hReceiveThread == 0) return;
  if (WaitForSingleObject(m_hReceiveThread, 30) != WAIT_OBJECT_0)
    TerminateThread(m_hReceiveThread, 31);
  CloseHandle(m_hReceiveThread);
  m_hReceiveThread = 0;
}

void CDeviceSearchDlg::OnSearchAgain() {
  m_listDevices.DeleteAllItems();
  if (!m_pDeviceList.empty()) {
    m_pDeviceList.clear();
    m_nDeviceCount = 0;
    m_nTick = 0;
    m_nSelectedDevice = -1;
  }
  EnableControls(false);
  for (int id : kFieldIds) ::w32::EnableWindow(::w32::GetDlgItem(m_hWnd, id), FALSE);
  SetTimer(kTitleTimer, 300, nullptr);
  StopSearchThread();
  m_hReceiveThread =
      ::w32::CreateThread(nullptr, 1000, &CDeviceSearchDlg::ReceiveThread, this, 0, nullptr);
}

bool CDeviceSearchDlg::TakeRequestFields(SearchDeviceRecord** record, bool exchangeData) {
  if (m_nSelectedDevice < 0 || m_nSelectedDevice > m_nDeviceCount) {
    AfxMessageBox("Need select a item form list", MB_OK);
    return false;
  }
  if (exchangeData && !UpdateData(TRUE)) return false;
  *record = FindDevice(m_nSelectedDevice);
  if (*record == nullptr) {
    AfxMessageBox("It couldn't got the item data", MB_OK);
    return false;
  }
  if (!CanChangeNetwork((*record)->type)) {
    AfxMessageBox("It couldn't modify the Network setting", MB_OK);
    return false;
  }
  CConfirmAuthorityDlg authority(this);
  if (authority.DoModal() != IDOK) return false;
  m_strUserName = authority.m_strUserName;
  m_strPassword = authority.m_strPassword;
  if (m_strUserName.IsEmpty() || m_strUserName.GetLength() > 15) {
    AfxMessageBox("username is wrong", MB_OK);
    return false;
  }
  if (m_strPassword.IsEmpty() || m_strPassword.GetLength() > 15) {
    AfxMessageBox("password is wrong", MB_OK);
    return false;
  }
  return true;
}

namespace {
enum class ExchangeEnd { kNoSocket, kNoAnswer, kAnswered };
}

static ExchangeEnd RunExchange(CDeviceSearchDlg* dlg, const DiscoveryPacket& request,
                               int timeoutSeconds, bool apply) {
  AnswerSocket answers;
  const int opened = answers.Open();
  if (opened == 1) {
    AfxMessageBox("Connect error", MB_OK);
    return ExchangeEnd::kNoSocket;
  }
  if (opened == 2) {
    AfxMessageBox("Connect error", MB_OK);
    return ExchangeEnd::kNoAnswer;
  }
  dlg->SendBroadcast(request);
  const int waited = answers.Wait(timeoutSeconds);
  if (waited < 0) {
    AfxMessageBox("Connect error", MB_OK);
    return ExchangeEnd::kNoAnswer;
  }
  if (waited == 0) {
    AfxMessageBox("Send command timeout", MB_OK);
    return ExchangeEnd::kNoAnswer;
  }
  DiscoveryPacket answer;
  if (answers.Receive(&answer) < 0) {
    AfxMessageBox("Receive data error", MB_OK);
    return ExchangeEnd::kNoAnswer;
  }
  switch (answer.bTypeOrStatus) {
    case 1:
      AfxMessageBox(apply ? "Apply setting is successfully"
                          : "Reset to default is successfully.It will take several seconds to "
                            "finish reset process",
                    MB_OK);
      break;
    case 0:
      AfxMessageBox("Username or password is not correct", MB_OK);
      break;
    case 2:
      AfxMessageBox(
          "Server connection type is not static mode.You couldn't change networking "
          "setting here.",
          MB_OK);
      break;
    default:
      AfxMessageBox(apply ? "Apply setting is failed" : "Reset to default is failed", MB_OK);
      break;
  }
  return ExchangeEnd::kAnswered;
}

bool CDeviceSearchDlg::Exchange(DiscoveryPacket request, int timeoutSeconds, bool apply) {
  const ExchangeEnd end = RunExchange(this, request, timeoutSeconds, apply);
  if (apply ? end != ExchangeEnd::kNoSocket : end == ExchangeEnd::kNoAnswer)
    m_strResultAddress = m_strIPAddress;
  return end == ExchangeEnd::kAnswered;
}

void CDeviceSearchDlg::OnApply() {
  SearchDeviceRecord* r = nullptr;
  if (!TakeRequestFields(&r, true)) return;
  if (r->address == m_strIPAddress && r->mac == m_strMacAddress && r->gateway == m_strGateway &&
      r->dns == m_strDnsServer && r->mask == m_strNetMask &&
      r->port == static_cast<DWORD>(m_nWebPort)) {
    AfxMessageBox("The apply network setting is not changed", MB_OK);
    return;
  }
  m_fResult = 1;
  DiscoveryFields f{m_strMacAddress, m_strUserName, m_strPassword,  m_strIPAddress,
                    m_strNetMask,    m_strGateway,  m_strDnsServer, static_cast<WORD>(m_nWebPort)};
  Exchange(BuildDeviceRequest(kDiscoverySetAddress, f), 12, true);
}

void CDeviceSearchDlg::OnResetDefault() {
  SearchDeviceRecord* r = nullptr;
  if (!TakeRequestFields(&r, false)) return;
  m_fResult = 1;
  DiscoveryFields f{m_strMacAddress, m_strUserName, m_strPassword,  m_strIPAddress,
                    m_strNetMask,    m_strGateway,  m_strDnsServer, static_cast<WORD>(m_nWebPort)};
  Exchange(BuildDeviceRequest(kDiscoveryReset, f), 7, false);
}

void CDeviceSearchDlg::OnOK() {
  CDialog::OnOK();
  if (m_nSelectedDevice >= 0 && FindDevice(m_nSelectedDevice) != nullptr) {
    m_strResultAddress = m_strIPAddress;
    m_fResult = 1;
  }
}
