#include "core/connect_dlg.h"

#include <mutex>

#include "core/login_dialog.h"
#include "core/login_worker.h"
#include "w32/dialogs.h"
#include "w32/resources.h"

using namespace w32;

namespace {

void RegisterConnectTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.id = IDD_CONNECT;
    t.style = WS_POPUP | DS_MODALFRAME | DS_CENTER;
    t.cx = 98;
    t.cy = 15;
    DialogItemTemplate text;
    text.className = "Static";
    text.id = IDC_CONNECT_TEXT;
    text.text = "Connect ...";
    text.x = 6;
    text.y = 4;
    text.cx = 88;
    text.cy = 8;
    text.style = WS_VISIBLE | SS_LEFT;
    t.items = {text};
    RegisterDialogTemplate(t);
  });
}

// The first blank-separated word of a string-table text.
CString FirstWord(UINT id) {
  CString text;
  text.LoadString(id);
  int end = 0;
  while (end < text.GetLength() && text[end] != ' ' && text[end] != '\n' && text[end] != '\t')
    ++end;
  return text.Left(end);
}

}  // namespace

BEGIN_MESSAGE_MAP(CConnectDlg, CDialog)
ON_WM_TIMER()
ON_WM_PAINT()
ON_MESSAGE(WM_CONNECTRESULT, &CConnectDlg::OnLoginDone)
END_MESSAGE_MAP()

CConnectDlg::CConnectDlg(CWnd* parent, LoginDialog* loginDialog)
    : CDialog((RegisterConnectTemplate(), IDD_CONNECT), parent), m_pLoginDialog(loginDialog) {}

CConnectDlg::CConnectDlg(CWnd* parent) : CConnectDlg(parent, nullptr) {}

CConnectDlg::~CConnectDlg() = default;

void CConnectDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_CONNECT_TEXT, m_strText);
}

BOOL CConnectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CreateLoginObject();
  g_pLogin->m_pOwner = this;
  if (m_pLoginDialog) {
    g_pLogin->m_strUserName = m_pLoginDialog->m_strUserName;
    g_pLogin->m_strPassword = m_pLoginDialog->m_strPassword;
    g_pLogin->m_strAddress = m_pLoginDialog->m_strAddress;
    g_pLogin->m_strPort = m_pLoginDialog->m_strPort;
  }
  SetTimer(CONNECT_TIMER_ID, 300, nullptr);
  g_pLogin->CreateThread();
  UpdateData(FALSE);
  return TRUE;
}

void CConnectDlg::OnTimer(UINT_PTR id) {
  CDialog::OnTimer(id);
  const CString word = FirstWord(8532);
  if (id == CONNECT_TIMER_ID) {
    static const char* const kFormats[4] = {"%s %s .", "%s %s ..", "%s %s ...", "%s %s ...."};
    const CString address = m_pLoginDialog ? m_pLoginDialog->m_strAddress : CString();
    m_strText.Format(kFormats[m_nTick % 4], static_cast<const char*>(word),
                     static_cast<const char*>(address));
    ++m_nTick;
  }
  UpdateData(FALSE);
}

void CConnectDlg::OnPaint() {
  // Validates the window; the static control paints the text itself.
  CPaintDC dc(this);
}

LRESULT CConnectDlg::OnLoginDone(WPARAM, LPARAM l) {
  EndDialog(static_cast<int>(l));
  return 1;
}
