// CPropertySheet and CPropertyPage.

#include "afx/cpropertysheet.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

using namespace w32;

namespace afx_detail {
void InstallFramework();
}

namespace {

void Subclass(CWnd* wnd, HWND hwnd) {
  if (!wnd->Attach(hwnd)) return;
  wnd->PreSubclassWindow();
  auto old = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  *wnd->GetSuperWndProcAddr() = old;
}

// The page object is bound to its window when the sheet makes it.
INT_PTR PageDlgProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  if (msg != WM_INITDIALOG) return FALSE;
  auto* psp = reinterpret_cast<PROPSHEETPAGEA*>(lParam);
  auto* page = psp != nullptr ? reinterpret_cast<CPropertyPage*>(psp->lParam) : nullptr;
  if (page == nullptr) return TRUE;
  if (CWnd::FromHandlePermanent(hwnd) == nullptr) Subclass(page, hwnd);
  return page->OnInitDialog();
}

void AttachSheet(HWND hwnd, void* context) {
  auto* sheet = static_cast<CPropertySheet*>(context);
  if (sheet->m_hWnd == 0) Subclass(sheet, hwnd);
}

}  // namespace

// ---- CPropertyPage ----

CPropertyPage::CPropertyPage() { CommonConstruct(nullptr, 0); }

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId) {
  CommonConstruct(MAKEINTRESOURCE(templateId), captionId);
}

CPropertyPage::CPropertyPage(LPCSTR templateName, UINT captionId) : CDialog(templateName) {
  CommonConstruct(templateName, captionId);
}

void CPropertyPage::CommonConstruct(LPCSTR templateName, UINT captionId) {
  m_psp.dwFlags = PSP_DEFAULT;
  m_psp.hInstance = AfxGetInstanceHandle();
  m_psp.pszTemplate = templateName;
  m_psp.pfnDlgProc = &PageDlgProc;
  m_psp.lParam = reinterpret_cast<LPARAM>(this);
  if (captionId != 0) {
    m_strCaption.LoadString(captionId);
    m_psp.dwFlags |= PSP_USETITLE;
  }
}

BOOL CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive)
    m_bFirstSetActive = FALSE;
  else
    UpdateData(FALSE);
  return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

void CPropertyPage::SetModified(BOOL changed) {
  HWND sheet = ::w32::GetParent(m_hWnd);
  if (sheet != 0)
    ::w32::SendMessage(sheet, changed ? PSM_CHANGED : PSM_UNCHANGED, static_cast<WPARAM>(m_hWnd),
                       0);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr != nullptr && hdr->hwndFrom == ::w32::GetParent(m_hWnd)) {
    switch (hdr->code) {
      case PSN_SETACTIVE:
        *result = OnSetActive() ? 0 : -1;
        return TRUE;
      case PSN_KILLACTIVE:
        *result = OnKillActive() ? FALSE : TRUE;
        return TRUE;
      case PSN_APPLY:
        *result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        return TRUE;
      case PSN_RESET:
        OnReset();
        *result = 0;
        return TRUE;
      case PSN_QUERYCANCEL:
        *result = OnQueryCancel() ? FALSE : TRUE;
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CPropertyPage::PreTranslateMessage(MSG*) { return FALSE; }

// ---- CPropertySheet ----

CPropertySheet::CPropertySheet() = default;

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : m_pParentWnd(parent) {
  m_strCaption.LoadString(captionId);
  m_psh.nStartPage = selectPage;
}

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage)
    : m_strCaption(caption != nullptr ? caption : ""), m_pParentWnd(parent) {
  m_psh.nStartPage = selectPage;
}

CPropertySheet::~CPropertySheet() {
  ReleaseTabWrapper();
  if (m_hWnd != 0 && FromHandlePermanent(m_hWnd) == this && ::w32::IsWindow(m_hWnd) &&
      GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId())
    ::w32::DestroyWindow(m_hWnd);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (page == nullptr) return;
  m_pages.push_back(page);
  if (m_hWnd != 0) {
    HPROPSHEETPAGE h = CreatePropertySheetPage(&page->m_psp);
    if (!SendMessage(PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(h))) {
      DestroyPropertySheetPage(h);
      m_pages.pop_back();
    }
  }
}

void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

void CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  if (m_hWnd != 0) SendMessage(PSM_REMOVEPAGE, static_cast<WPARAM>(index));
  m_pages.erase(m_pages.begin() + index);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  if (index < 0 || index >= GetPageCount()) return nullptr;
  return m_pages[static_cast<size_t>(index)];
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i] == page) return static_cast<int>(i);
  return -1;
}

int CPropertySheet::GetActiveIndex() const {
  if (m_hWnd == 0) return static_cast<int>(m_psh.nStartPage);
  auto page = static_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND));
  if (page == 0) return -1;
  return static_cast<int>(SendMessage(PSM_HWNDTOINDEX, static_cast<WPARAM>(page)));
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

BOOL CPropertySheet::SetActivePage(int index) {
  if (m_hWnd == 0) {
    if (index < 0 || index >= GetPageCount()) return FALSE;
    m_psh.nStartPage = static_cast<UINT>(index);
    return TRUE;
  }
  return static_cast<BOOL>(SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(index)));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) {
  return SetActivePage(GetPageIndex(page));
}

CTabCtrl* CPropertySheet::GetTabControl() const {
  if (m_hWnd == 0) return nullptr;
  HWND tab = static_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
  if (tab == 0) return nullptr;
  if (m_pTabWrapper && m_pTabWrapper->m_hWnd == tab) return m_pTabWrapper.get();
  ReleaseTabWrapper();
  CWnd* owner = CWnd::FromHandlePermanent(tab);
  if (owner != nullptr) return dynamic_cast<CTabCtrl*>(owner);
  // A wrapper of the right class, never a plain window object cast to one.
  auto wrapper = std::make_unique<CTabCtrl>();
  if (!wrapper->Attach(tab)) return nullptr;
  m_pTabWrapper = std::move(wrapper);
  return m_pTabWrapper.get();
}

void CPropertySheet::ReleaseTabWrapper() const {
  if (m_pTabWrapper) {
    m_pTabWrapper->Detach();
    m_pTabWrapper.reset();
  }
}

void CPropertySheet::SetTitle(LPCSTR text, UINT style) {
  m_strCaption = text != nullptr ? text : "";
  if (style & PSH_PROPTITLE) m_psh.dwFlags |= PSH_PROPTITLE;
  if (m_hWnd != 0) SendMessage(PSM_SETTITLEA, style, reinterpret_cast<LPARAM>(text));
}

void CPropertySheet::EndDialog(int result) { ::w32::EndDialog(m_hWnd, result); }

BOOL CPropertySheet::MakeWindow(bool modal, HWND* ownerOut) {
  afx_detail::InstallFramework();
  if (m_hWnd != 0) return FALSE;
  HWND owner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : 0;
  // A modal sheet without a parent belongs to the active window of this
  // thread (else the main window's last active one); a modeless one made
  // without a parent has no owner.
  if (owner == 0 && modal) owner = dialogs::DefaultOwner();
  if (owner != 0) owner = GetAncestor(owner, GA_ROOT);
  std::vector<HPROPSHEETPAGE> pages;
  for (CPropertyPage* p : m_pages) pages.push_back(CreatePropertySheetPage(&p->m_psp));
  PROPSHEETHEADERA h = m_psh;
  h.dwFlags &= ~PSH_PROPSHEETPAGE;
  h.hwndParent = owner;
  h.hInstance = AfxGetInstanceHandle();
  h.pszCaption = m_strCaption;
  h.nPages = static_cast<UINT>(pages.size());
  h.phpage = pages.data();
  dialogs::SetCreationHook(&AttachSheet, this);
  HWND sheet = dialogs::CreatePropertySheetWindow(&h, modal);
  dialogs::SetCreationHook(nullptr, nullptr);
  if (sheet == 0) {
    if (m_hWnd != 0 && !::w32::IsWindow(m_hWnd)) Detach();
    return FALSE;
  }
  *ownerOut = owner;
  return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
  HWND owner = 0;
  m_bModeless = FALSE;
  if (!MakeWindow(true, &owner)) return -1;
  return dialogs::RunModalDialog(m_hWnd, owner);
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle) {
  if (parent != nullptr) m_pParentWnd = parent;
  m_bModeless = TRUE;
  HWND owner = 0;
  if (!MakeWindow(false, &owner)) return FALSE;
  if (style != static_cast<DWORD>(-1))
    SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(style));
  if (exStyle != 0) SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(exStyle));
  ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CPropertySheet::OnInitDialog() {
  return static_cast<BOOL>(DefWindowProc(WM_INITDIALOG, m_initWParam, m_initLParam));
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
  bool input = (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) ||
               (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST);
  if (!input || m_hWnd == 0) return FALSE;
  if (msg->hwnd != m_hWnd && !::w32::IsChild(m_hWnd, msg->hwnd)) return FALSE;
  return static_cast<BOOL>(SendMessage(PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(msg)));
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    m_initWParam = wParam;
    m_initLParam = lParam;
    return OnInitDialog();
  }
  // The tab row goes with the sheet: its wrapper lets go of the handle first.
  if (message == WM_DESTROY) ReleaseTabWrapper();
  if (message == WM_CLOSE && m_bModeless) {
    // A modeless sheet closed from its frame goes away.
    LRESULT r = 0;
    if (OnWndMsg(message, wParam, lParam, &r)) return r;
    DestroyWindow();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
