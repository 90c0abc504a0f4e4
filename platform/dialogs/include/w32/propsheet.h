// Property sheets: a dialog with a row of tabs, one page (a child dialog)
// per tab, and the stock buttons OK (1), Cancel (2), Apply (12321) and
// Help (9). Pages are made when first shown. Changing pages asks the page
// being left (PSN_KILLACTIVE, a non-zero answer keeps it) and tells the
// new one (PSN_SETACTIVE); OK and Apply send PSN_APPLY to every page made.
// The tab row keeps working when hidden: the PSM_ messages drive the pages.
#pragma once

#include "w32/base.h"
#include "w32/dialogs.h"
#include "w32/messages.h"

namespace w32 {

namespace dialogs {
struct PropSheetPage;
}
using HPROPSHEETPAGE = dialogs::PropSheetPage*;

struct PROPSHEETPAGEA;
using LPFNPSPCALLBACKA = UINT (*)(HWND hwnd, UINT msg, PROPSHEETPAGEA* page);

constexpr DWORD PSP_DEFAULT = 0x0000;
constexpr DWORD PSP_DLGINDIRECT = 0x0001;
constexpr DWORD PSP_USEHICON = 0x0002;
constexpr DWORD PSP_USEICONID = 0x0004;
constexpr DWORD PSP_USETITLE = 0x0008;
constexpr DWORD PSP_HASHELP = 0x0020;
constexpr DWORD PSP_USECALLBACK = 0x0080;

constexpr UINT PSPCB_RELEASE = 1;
constexpr UINT PSPCB_CREATE = 2;

struct PROPSHEETPAGEA {
  DWORD dwSize = sizeof(PROPSHEETPAGEA);
  DWORD dwFlags = 0;
  HINSTANCE hInstance = 0;
  LPCSTR pszTemplate = nullptr;  // a template id or name
  HICON hIcon = 0;
  LPCSTR pszTitle = nullptr;  // with PSP_USETITLE, else the template's caption
  DLGPROC pfnDlgProc = nullptr;
  LPARAM lParam = 0;
  LPFNPSPCALLBACKA pfnCallback = nullptr;
  UINT* pcRefParent = nullptr;
};
using PROPSHEETPAGE = PROPSHEETPAGEA;
using LPCPROPSHEETPAGEA = const PROPSHEETPAGEA*;

constexpr DWORD PSH_DEFAULT = 0x0000;
constexpr DWORD PSH_PROPTITLE = 0x0001;
constexpr DWORD PSH_USEHICON = 0x0002;
constexpr DWORD PSH_USEICONID = 0x0004;
constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;
constexpr DWORD PSH_WIZARD = 0x0020;
constexpr DWORD PSH_USEPSTARTPAGE = 0x0040;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr DWORD PSH_USECALLBACK = 0x0100;
constexpr DWORD PSH_HASHELP = 0x0200;
constexpr DWORD PSH_MODELESS = 0x0400;

struct PROPSHEETHEADERA {
  DWORD dwSize = sizeof(PROPSHEETHEADERA);
  DWORD dwFlags = 0;
  HWND hwndParent = 0;
  HINSTANCE hInstance = 0;
  HICON hIcon = 0;
  LPCSTR pszCaption = nullptr;
  UINT nPages = 0;
  UINT nStartPage = 0;
  const PROPSHEETPAGEA* ppsp = nullptr;  // with PSH_PROPSHEETPAGE
  HPROPSHEETPAGE* phpage = nullptr;      // otherwise
};
using PROPSHEETHEADER = PROPSHEETHEADERA;

HPROPSHEETPAGE CreatePropertySheetPage(const PROPSHEETPAGEA* page);
// A page that no sheet holds; a sheet destroys its own pages.
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Modal: 1 after OK, 0 after Cancel, -1 on failure. PSH_MODELESS: the
// sheet's window (shown), 0 on failure.
INT_PTR PropertySheet(const PROPSHEETHEADERA* header);

constexpr UINT PSM_SETCURSEL = WM_USER + 101;
constexpr UINT PSM_REMOVEPAGE = WM_USER + 102;
constexpr UINT PSM_ADDPAGE = WM_USER + 103;
constexpr UINT PSM_CHANGED = WM_USER + 104;
constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;
constexpr UINT PSM_UNCHANGED = WM_USER + 109;
constexpr UINT PSM_APPLY = WM_USER + 110;
constexpr UINT PSM_SETTITLEA = WM_USER + 111;
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
constexpr UINT PSM_SETCURSELID = WM_USER + 114;
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_ISDIALOGMESSAGE = WM_USER + 117;
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
constexpr UINT PSM_HWNDTOINDEX = WM_USER + 129;
constexpr UINT PSM_INDEXTOHWND = WM_USER + 130;
constexpr UINT PSM_PAGETOINDEX = WM_USER + 131;
constexpr UINT PSM_INDEXTOPAGE = WM_USER + 132;
constexpr UINT PSM_SETTITLE = PSM_SETTITLEA;

constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_HELP = 6;

// The sheet's own controls.
constexpr int AFX_IDC_TAB_CONTROL = 0x3020;
constexpr int ID_APPLY_NOW = 0x3021;  // 12321
constexpr int IDHELP = 9;

constexpr UINT PSN_FIRST = 0u - 200u;
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr UINT PSN_HELP = PSN_FIRST - 5;
constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;

constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam = 0;  // PSN_APPLY: TRUE when OK was pressed
};

}  // namespace w32

namespace w32::dialogs {
// Makes the sheet's window (hidden) for a caller that runs it itself: the
// framework attaches its object through the creation hook, then shows it
// or runs RunModalDialog. `modal` decides how OK and Cancel end it.
HWND CreatePropertySheetWindow(const PROPSHEETHEADERA* header, bool modal);
}  // namespace w32::dialogs
