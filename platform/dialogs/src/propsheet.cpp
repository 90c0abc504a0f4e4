// Property sheets.

#include "w32/propsheet.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal.h"
#include "w32/resources.h"

namespace w32::dialogs {

struct PropSheetPage {
  PROPSHEETPAGEA psp;
  std::string title;  // a copy: the caller's text may go
  std::string templateName;
  HWND hwnd = 0;
  int image = -1;
};

namespace {

struct Sheet {
  HWND hwnd = 0;
  HWND tab = 0;
  std::vector<HPROPSHEETPAGE> pages;
  int cur = -1;
  bool modal = false;
  bool done = false;    // a modeless sheet after OK or Cancel
  bool inKill = false;  // set while the tab's own change is asked for
  DWORD flags = 0;
  UINT startPage = 0;
  HIMAGELIST images = nullptr;
  std::string caption;
};

std::mutex g_lock;
std::map<HWND, std::shared_ptr<Sheet>> g_sheets;

std::shared_ptr<Sheet> SheetOf(HWND h) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = g_sheets.find(h);
  return it == g_sheets.end() ? nullptr : it->second;
}

bool SameTemplate(LPCSTR a, LPCSTR b) {
  if (IS_INTRESOURCE(a) || IS_INTRESOURCE(b)) return a == b;
  return a != nullptr && b != nullptr && std::string(a) == b;
}

const DialogTemplate* TemplateOf(const PropSheetPage& p) {
  return FindDialogTemplate(p.psp.pszTemplate);
}

std::string TitleOf(const PropSheetPage& p) {
  if (p.psp.dwFlags & PSP_USETITLE) return p.title;
  const DialogTemplate* t = TemplateOf(p);
  return t != nullptr ? t->caption : std::string();
}

LRESULT Notify(Sheet& s, HWND page, UINT code, LPARAM param = 0) {
  if (page == 0 || !IsWindow(page)) return 0;
  PSHNOTIFY nm;
  nm.hdr.hwndFrom = s.hwnd;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(s.hwnd));
  nm.hdr.code = code;
  nm.lParam = param;
  return SendMessage(page, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

HWND CurrentPage(const Sheet& s) {
  if (s.cur < 0 || s.cur >= static_cast<int>(s.pages.size())) return 0;
  return s.pages[static_cast<size_t>(s.cur)]->hwnd;
}

// The page being left agrees (or there is none shown).
bool KillActive(Sheet& s) {
  HWND page = CurrentPage(s);
  if (page == 0 || !IsWindowVisible(page)) return true;
  return Notify(s, page, PSN_KILLACTIVE) == 0;
}

// Where a new page goes: the tab control's display area as the control
// stands now (sheet client coordinates). A sheet that moves its children
// after opening (a tree in place of the tab row) gets its later pages where
// it moved the tab control, as the first one went along.
RECT PageArea(const Sheet& s) {
  RECT area;
  GetWindowRect(s.tab, &area);
  MapWindowPoints(0, s.hwnd, reinterpret_cast<POINT*>(&area), 2);
  SendMessage(s.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  return area;
}

bool MakePage(Sheet& s, PropSheetPage& p) {
  if (p.hwnd != 0 && IsWindow(p.hwnd)) return true;
  const DialogTemplate* t = TemplateOf(p);
  if (t == nullptr) return false;
  if ((p.psp.dwFlags & PSP_USECALLBACK) && p.psp.pfnCallback != nullptr &&
      p.psp.pfnCallback(0, PSPCB_CREATE, &p.psp) == 0)
    return false;
  DialogTemplate copy = *t;
  copy.style = (copy.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME |
                               WS_VISIBLE | WS_BORDER)) |
               WS_CHILD | DS_CONTROL;
  copy.x = copy.y = 0;
  p.hwnd = CreateDialogIndirectParam(p.psp.hInstance, &copy, s.hwnd, p.psp.pfnDlgProc,
                                     reinterpret_cast<LPARAM>(&p.psp));
  if (p.hwnd == 0) return false;
  const RECT area = PageArea(s);
  SetWindowPos(p.hwnd, HWND_TOP, area.left, area.top, area.right - area.left,
               area.bottom - area.top, SWP_NOACTIVATE);
  return true;
}

// Shows page i; `killDone` when the page being left has already agreed.
bool Activate(Sheet& s, int i, bool killDone = false) {
  int n = static_cast<int>(s.pages.size());
  if (i < 0 || i >= n) return false;
  HWND old = CurrentPage(s);
  if (i == s.cur && old != 0 && IsWindowVisible(old)) return true;
  if (!killDone && !KillActive(s)) return false;
  PropSheetPage& p = *s.pages[static_cast<size_t>(i)];
  if (!MakePage(s, p)) return false;
  if (Notify(s, p.hwnd, PSN_SETACTIVE) == -1) return false;
  if (!IsWindow(s.hwnd)) return false;
  if (old != 0 && old != p.hwnd && IsWindow(old)) ShowWindow(old, SW_HIDE);
  s.cur = i;
  ShowWindow(p.hwnd, SW_SHOW);
  if (s.tab != 0) SendMessage(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
  return true;
}

void AddTab(Sheet& s, int at, PropSheetPage& p) {
  if (p.psp.dwFlags & PSP_USEHICON && p.psp.hIcon != 0) {
    if (s.images == nullptr) {
      s.images = ImageList_Create(16, 16, ILC_COLOR | ILC_MASK, 0, 1);
      SendMessage(s.tab, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(s.images));
    }
    p.image = ImageList_AddIcon(s.images, p.psp.hIcon);
  }
  std::string title = TitleOf(p);
  TCITEMA it;
  it.mask = TCIF_TEXT | TCIF_IMAGE;
  it.pszText = title.data();
  it.iImage = p.image;
  SendMessage(s.tab, TCM_INSERTITEMA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&it));
}

void EnableApply(Sheet& s, bool on) {
  HWND apply = GetDlgItem(s.hwnd, ID_APPLY_NOW);
  if (apply != 0) EnableWindow(apply, on ? TRUE : FALSE);
}

// PSN_APPLY to every page made; false when one refuses (it is shown).
bool ApplyAll(Sheet& s, bool ok) {
  for (size_t i = 0; i < s.pages.size(); ++i) {
    HWND page = s.pages[i]->hwnd;
    if (page == 0 || !IsWindow(page)) continue;
    LRESULT r = Notify(s, page, PSN_APPLY, ok ? TRUE : FALSE);
    if (!IsWindow(s.hwnd)) return false;
    if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
      if (r == PSNRET_INVALID) Activate(s, static_cast<int>(i), true);
      return false;
    }
  }
  EnableApply(s, false);
  return true;
}

void Finish(Sheet& s, INT_PTR result) {
  if (s.modal) {
    EndDialog(s.hwnd, result);
  } else {
    s.done = true;
  }
}

void Press(Sheet& s, int button) {
  switch (button) {
    case PSBTN_OK:
      if (!KillActive(s)) return;
      if (ApplyAll(s, true)) Finish(s, IDOK);
      return;
    case PSBTN_APPLYNOW:
      if (KillActive(s)) ApplyAll(s, false);
      return;
    case PSBTN_CANCEL:
      if (Notify(s, CurrentPage(s), PSN_QUERYCANCEL) != 0) return;
      for (HPROPSHEETPAGE p : s.pages)
        if (p->hwnd != 0) Notify(s, p->hwnd, PSN_RESET);
      if (IsWindow(s.hwnd)) Finish(s, IDCANCEL);
      return;
    case PSBTN_HELP:
      Notify(s, CurrentPage(s), PSN_HELP);
      return;
    default:
      return;
  }
}

int IndexOf(const Sheet& s, HPROPSHEETPAGE page) {
  for (size_t i = 0; i < s.pages.size(); ++i)
    if (s.pages[i] == page) return static_cast<int>(i);
  return -1;
}

// Places the tab control, the page area and the buttons for the largest page.
void Layout(Sheet& s) {
  int w = 0, h = 0;
  for (HPROPSHEETPAGE p : s.pages) {
    if (const DialogTemplate* t = TemplateOf(*p)) {
      RECT px = DialogUnitsToPixels(0, 0, t->cx, t->cy);
      w = std::max(w, static_cast<int>(px.right));
      h = std::max(h, static_cast<int>(px.bottom));
    }
  }
  if (w == 0) w = 200, h = 120;
  RECT tab;
  SetRect(&tab, 0, 0, w, h);
  SendMessage(s.tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tab));
  OffsetRect(&tab, 14 - tab.left, 14 - tab.top);
  SetWindowPos(s.tab, HWND_BOTTOM, tab.left, tab.top, tab.right - tab.left, tab.bottom - tab.top,
               SWP_NOACTIVATE);
  // Buttons right-aligned under the tab control: OK, Cancel, Apply, Help.
  const int bw = 100, bh = 28, gap = 8;
  std::vector<int> ids = {IDOK, IDCANCEL};
  if (!(s.flags & PSH_NOAPPLYNOW)) ids.push_back(ID_APPLY_NOW);
  if (s.flags & PSH_HASHELP) ids.push_back(IDHELP);
  int x = tab.right - static_cast<int>(ids.size()) * (bw + gap) + gap;
  int y = tab.bottom + 14;
  for (int id : ids) {
    HWND b = GetDlgItem(s.hwnd, id);
    if (b == 0) continue;
    SetWindowPos(b, 0, x, y, bw, bh, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(b, SW_SHOW);
    x += bw + gap;
  }
  if (s.flags & PSH_NOAPPLYNOW) ShowWindow(GetDlgItem(s.hwnd, ID_APPLY_NOW), SW_HIDE);
  if (!(s.flags & PSH_HASHELP)) ShowWindow(GetDlgItem(s.hwnd, IDHELP), SW_HIDE);
  RECT frame;
  SetRect(&frame, 0, 0, tab.right + 14, y + bh + 14);
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtr(s.hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtr(s.hwnd, GWL_EXSTYLE)));
  SetWindowPos(s.hwnd, 0, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool NextPage(Sheet& s, bool back) {
  int n = static_cast<int>(s.pages.size());
  if (n == 0) return false;
  int next = s.cur < 0 ? 0 : ((s.cur + (back ? -1 : 1)) % n + n) % n;
  return Activate(s, next);
}

LRESULT Result(HWND dlg, LRESULT value) {
  SetWindowLongPtr(dlg, DWLP_MSGRESULT, value);
  return TRUE;
}

INT_PTR SheetProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* sp = reinterpret_cast<std::shared_ptr<Sheet>*>(lParam);
    std::shared_ptr<Sheet> s = *sp;
    s->hwnd = dlg;
    {
      std::lock_guard<std::mutex> g(g_lock);
      g_sheets[dlg] = s;
    }
    s->tab = GetDlgItem(dlg, AFX_IDC_TAB_CONTROL);
    SetWindowText(dlg, s->caption.c_str());
    for (size_t i = 0; i < s->pages.size(); ++i) AddTab(*s, static_cast<int>(i), *s->pages[i]);
    Layout(*s);
    EnableApply(*s, false);
    int start = static_cast<int>(s->startPage);
    if (start >= static_cast<int>(s->pages.size())) start = 0;
    if (!Activate(*s, start)) Activate(*s, 0);
    // The focus starts on the page's first tab stop (else on OK).
    HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
    if (first != 0) detail::DialogSetFocus(dlg, first, true);
    return FALSE;
  }
  std::shared_ptr<Sheet> s = SheetOf(dlg);
  if (!s) return FALSE;
  switch (msg) {
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (HIWORD(wParam) != BN_CLICKED && lParam != 0) return FALSE;
      if (id == IDOK)
        Press(*s, PSBTN_OK);
      else if (id == IDCANCEL)
        Press(*s, PSBTN_CANCEL);
      else if (id == ID_APPLY_NOW)
        Press(*s, PSBTN_APPLYNOW);
      else if (id == IDHELP)
        Press(*s, PSBTN_HELP);
      else
        return FALSE;
      return TRUE;
    }
    case WM_CLOSE:
      Press(*s, PSBTN_CANCEL);
      return TRUE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      if (hdr->hwndFrom != s->tab) return FALSE;
      if (hdr->code == TCN_SELCHANGING) return Result(dlg, KillActive(*s) ? FALSE : TRUE);
      if (hdr->code == TCN_SELCHANGE) {
        int i = static_cast<int>(SendMessage(s->tab, TCM_GETCURSEL, 0, 0));
        if (!Activate(*s, i, true))
          SendMessage(s->tab, TCM_SETCURSEL, static_cast<WPARAM>(s->cur), 0);
        return Result(dlg, 0);
      }
      return FALSE;
    }
    case PSM_SETCURSEL: {
      auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam);
      int i = page != nullptr ? IndexOf(*s, page) : static_cast<int>(wParam);
      return Result(dlg, Activate(*s, i) ? TRUE : FALSE);
    }
    case PSM_SETCURSELID: {
      for (size_t i = 0; i < s->pages.size(); ++i)
        if (SameTemplate(s->pages[i]->psp.pszTemplate, MAKEINTRESOURCE(static_cast<UINT>(lParam))))
          return Result(dlg, Activate(*s, static_cast<int>(i)) ? TRUE : FALSE);
      return Result(dlg, FALSE);
    }
    case PSM_ADDPAGE: {
      auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam);
      if (page == nullptr || IndexOf(*s, page) >= 0) return Result(dlg, FALSE);
      s->pages.push_back(page);
      AddTab(*s, static_cast<int>(s->pages.size()) - 1, *page);
      if (s->cur < 0) Activate(*s, 0);
      return Result(dlg, TRUE);
    }
    case PSM_REMOVEPAGE: {
      auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam);
      int i = page != nullptr ? IndexOf(*s, page) : static_cast<int>(wParam);
      if (i < 0 || i >= static_cast<int>(s->pages.size())) return Result(dlg, 0);
      HPROPSHEETPAGE p = s->pages[static_cast<size_t>(i)];
      bool wasCurrent = i == s->cur;
      s->pages.erase(s->pages.begin() + i);
      SendMessage(s->tab, TCM_DELETEITEM, static_cast<WPARAM>(i), 0);
      if (p->hwnd != 0 && IsWindow(p->hwnd)) DestroyWindow(p->hwnd);
      DestroyPropertySheetPage(p);
      if (wasCurrent) {
        s->cur = -1;
        if (!s->pages.empty()) Activate(*s, std::max(0, i - 1), true);
      } else if (s->cur > i) {
        --s->cur;
      }
      return Result(dlg, 0);
    }
    case PSM_CHANGED:
      EnableApply(*s, true);
      return Result(dlg, 0);
    case PSM_UNCHANGED:
      EnableApply(*s, false);
      return Result(dlg, 0);
    case PSM_APPLY:
      return Result(dlg, KillActive(*s) && ApplyAll(*s, false) ? TRUE : FALSE);
    case PSM_PRESSBUTTON:
      Press(*s, static_cast<int>(wParam));
      return Result(dlg, 0);
    case PSM_CANCELTOCLOSE:
      EnableWindow(GetDlgItem(dlg, IDCANCEL), FALSE);
      SetDlgItemText(dlg, IDOK, "Close");
      return Result(dlg, 0);
    case PSM_SETTITLEA: {
      std::string t = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
      if (wParam & PSH_PROPTITLE) t = "Properties for " + t;
      SetWindowText(dlg, t.c_str());
      return Result(dlg, 0);
    }
    case PSM_GETTABCONTROL:
      return Result(dlg, static_cast<LRESULT>(s->tab));
    case PSM_GETCURRENTPAGEHWND:
      return Result(dlg, s->done ? 0 : static_cast<LRESULT>(CurrentPage(*s)));
    case PSM_HWNDTOINDEX:
      for (size_t i = 0; i < s->pages.size(); ++i)
        if (s->pages[i]->hwnd == static_cast<HWND>(wParam))
          return Result(dlg, static_cast<LRESULT>(i));
      return Result(dlg, -1);
    case PSM_INDEXTOHWND:
      return Result(dlg,
                    wParam < s->pages.size() ? static_cast<LRESULT>(s->pages[wParam]->hwnd) : 0);
    case PSM_PAGETOINDEX:
      return Result(dlg, IndexOf(*s, reinterpret_cast<HPROPSHEETPAGE>(lParam)));
    case PSM_INDEXTOPAGE:
      return Result(dlg,
                    wParam < s->pages.size() ? reinterpret_cast<LRESULT>(s->pages[wParam]) : 0);
    case PSM_ISDIALOGMESSAGE: {
      auto* m = reinterpret_cast<MSG*>(lParam);
      if (m == nullptr) return Result(dlg, FALSE);
      if (m->message == WM_KEYDOWN && m->wParam == VK_TAB &&
          (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        NextPage(*s, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
        return Result(dlg, TRUE);
      }
      return Result(dlg, IsDialogMessage(dlg, m));
    }
    case WM_DESTROY: {
      for (HPROPSHEETPAGE p : s->pages) DestroyPropertySheetPage(p);
      s->pages.clear();
      if (s->tab != 0) SendMessage(s->tab, TCM_SETIMAGELIST, 0, 0);
      if (s->images != nullptr) ImageList_Destroy(s->images);
      s->images = nullptr;
      std::lock_guard<std::mutex> g(g_lock);
      g_sheets.erase(dlg);
      return FALSE;
    }
    default:
      return FALSE;
  }
}

DialogItemTemplate Control(const char* cls, int id, const char* text, DWORD style) {
  DialogItemTemplate it;
  it.className = cls;
  it.id = id;
  it.text = text;
  it.cx = 50;
  it.cy = 14;
  it.style = style | WS_CHILD | WS_VISIBLE;
  return it;
}

}  // namespace

HWND CreatePropertySheetWindow(const PROPSHEETHEADERA* h, bool modal) {
  if (h == nullptr) return 0;
  auto s = std::make_shared<Sheet>();
  s->modal = modal;
  s->flags = h->dwFlags;
  s->startPage = h->nStartPage;
  std::string caption =
      h->pszCaption != nullptr && !IS_INTRESOURCE(h->pszCaption) ? h->pszCaption : "";
  s->caption = (h->dwFlags & PSH_PROPTITLE) ? "Properties for " + caption : caption;
  for (UINT i = 0; i < h->nPages; ++i) {
    HPROPSHEETPAGE p = (h->dwFlags & PSH_PROPSHEETPAGE)
                           ? (h->ppsp != nullptr ? CreatePropertySheetPage(&h->ppsp[i]) : nullptr)
                           : (h->phpage != nullptr ? h->phpage[i] : nullptr);
    if (p != nullptr) s->pages.push_back(p);
  }
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.cx = 200;
  t.cy = 150;
  t.items = {Control(WC_TABCONTROL, AFX_IDC_TAB_CONTROL, "", WS_TABSTOP | WS_CLIPSIBLINGS),
             Control("Button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
             Control("Button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP),
             Control("Button", ID_APPLY_NOW, "&Apply", BS_PUSHBUTTON | WS_TABSTOP),
             Control("Button", IDHELP, "Help", BS_PUSHBUTTON | WS_TABSTOP)};
  HWND dlg = CreateDialogIndirectParam(h->hInstance, &t, h->hwndParent, &SheetProc,
                                       reinterpret_cast<LPARAM>(&s));
  if (dlg == 0)
    for (HPROPSHEETPAGE p : s->pages) DestroyPropertySheetPage(p);
  return dlg;
}

}  // namespace w32::dialogs

namespace w32 {

HPROPSHEETPAGE CreatePropertySheetPage(const PROPSHEETPAGEA* page) {
  if (page == nullptr) return nullptr;
  auto* p = new dialogs::PropSheetPage;
  p->psp = *page;
  if ((page->dwFlags & PSP_USETITLE) && page->pszTitle != nullptr &&
      !IS_INTRESOURCE(page->pszTitle))
    p->title = page->pszTitle;
  p->psp.pszTitle = p->title.c_str();
  if (page->pszTemplate != nullptr && !IS_INTRESOURCE(page->pszTemplate)) {
    p->templateName = page->pszTemplate;
    p->psp.pszTemplate = p->templateName.c_str();
  }
  return p;
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  if (page == nullptr) return FALSE;
  if ((page->psp.dwFlags & PSP_USECALLBACK) && page->psp.pfnCallback != nullptr)
    page->psp.pfnCallback(0, PSPCB_RELEASE, &page->psp);
  delete page;
  return TRUE;
}

INT_PTR PropertySheet(const PROPSHEETHEADERA* header) {
  if (header == nullptr) return -1;
  bool modeless = (header->dwFlags & PSH_MODELESS) != 0;
  HWND dlg = dialogs::CreatePropertySheetWindow(header, !modeless);
  if (modeless) {
    if (dlg != 0) ShowWindow(dlg, SW_SHOW);
    return static_cast<INT_PTR>(dlg);
  }
  if (dlg == 0) return -1;
  HWND owner = header->hwndParent != 0 ? GetAncestor(header->hwndParent, GA_ROOT) : 0;
  INT_PTR r = dialogs::RunModalDialog(dlg, owner);
  return r == IDOK ? 1 : (r == IDCANCEL ? 0 : -1);
}

}  // namespace w32
