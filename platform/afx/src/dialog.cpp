// CDialog: dialogs from templates, modal and modeless.

#include "afx/afxwin.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

using namespace w32;

namespace afx_detail {
void InstallFramework();
}

namespace {

// Binds the dialog object to its window before the first message.
void AttachDialog(HWND hwnd, void* context) {
  auto* dlg = static_cast<CDialog*>(context);
  if (!dlg->Attach(hwnd)) return;
  dlg->PreSubclassWindow();
  auto old = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  *dlg->GetSuperWndProcAddr() = old;
}

INT_PTR AfxDlgProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    auto* dlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
    if (dlg != nullptr) return dlg->OnInitDialog();
    return TRUE;
  }
  return FALSE;
}

}  // namespace

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCE(templateId)),
      m_nIDHelp(templateId),
      m_pParentWnd(parent) {}

CDialog::CDialog(LPCSTR templateName, CWnd* parent)
    : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

CDialog::~CDialog() {
  if (m_hWnd != 0 && FromHandlePermanent(m_hWnd) == this && IsWindow(m_hWnd) &&
      GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId())
    ::DestroyWindow(m_hWnd);
}

BOOL CDialog::CreateFromTemplate(CWnd* parent, bool modal, HWND* out) {
  afx_detail::InstallFramework();
  const DialogTemplate* t = FindDialogTemplate(m_lpszTemplateName);
  if (t == nullptr || m_hWnd != 0) return FALSE;
  DialogTemplate copy = *t;
  if (modal) copy.style &= ~WS_VISIBLE;
  HWND owner = parent != nullptr ? parent->m_hWnd : 0;
  if (owner == 0) {
    // Without a parent a modal dialog belongs to the active window of this
    // thread (else the main window's last active one) and disables it; a
    // modeless one belongs to the main window.
    if (modal) {
      owner = dialogs::DefaultOwner();
    } else if (CWnd* main = AfxGetMainWnd(); main != nullptr && main != this) {
      owner = main->m_hWnd;
    }
  }
  if (owner != 0) owner = GetAncestor(owner, GA_ROOT);
  dialogs::SetCreationHook(&AttachDialog, this);
  HWND dlg = CreateDialogIndirectParam(AfxGetInstanceHandle(), &copy, owner, &AfxDlgProc, 0);
  dialogs::SetCreationHook(nullptr, nullptr);
  if (dlg == 0) {
    if (m_hWnd != 0 && !IsWindow(m_hWnd)) Detach();
    return FALSE;
  }
  *out = owner;
  return TRUE;
}

INT_PTR CDialog::DoModal() {
  HWND owner = 0;
  if (!CreateFromTemplate(m_pParentWnd, true, &owner)) return -1;
  return dialogs::RunModalDialog(m_hWnd, owner);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  return Create(MAKEINTRESOURCE(templateId), parent);
}

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent) {
  m_lpszTemplateName = templateName;
  if (parent != nullptr) m_pParentWnd = parent;
  HWND owner = 0;
  return CreateFromTemplate(m_pParentWnd, false, &owner);
}

void CDialog::EndDialog(int result) { ::w32::EndDialog(m_hWnd, result); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // Keyboard and mouse input of the dialog goes through the dialog manager.
  bool input = (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) ||
               (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST);
  if (!input || m_hWnd == 0) return FALSE;
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
  return ::IsDialogMessage(m_hWnd, msg);
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;  // the field stays focused, the dialog open
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()
