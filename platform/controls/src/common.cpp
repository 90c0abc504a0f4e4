// Shared helpers of the controls.

#include <mutex>

#include "internal.h"

namespace w32::controls {

HFONT Control::Font() const {
  return font_ != 0 ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

bool Control::HandleFont(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_SETFONT) {
    font_ = static_cast<HFONT>(wParam);
    if (LOWORD(lParam) != 0) InvalidateRect(hwnd_, nullptr, TRUE);
    *result = 0;
    return true;
  }
  if (msg == WM_GETFONT) {
    *result = static_cast<LRESULT>(font_);
    return true;
  }
  return false;
}

void NotifyParent(HWND ctl, WORD code) {
  HWND parent = GetParent(ctl);
  if (parent == 0) return;
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ctl), code), static_cast<LPARAM>(ctl));
}

LRESULT NotifyParent(HWND ctl, UINT code, NMHDR* hdr) {
  HWND parent = GetParent(ctl);
  if (parent == 0) return 0;
  hdr->hwndFrom = ctl;
  hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(ctl));
  hdr->code = code;
  return SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

HBRUSH ParentBrush(HWND ctl, HDC hdc, UINT ctlColorMsg, int sysColor) {
  HWND parent = GetParent(ctl);
  HBRUSH brush = 0;
  if (parent != 0) {
    brush = static_cast<HBRUSH>(
        SendMessage(parent, ctlColorMsg, static_cast<WPARAM>(hdc), static_cast<LPARAM>(ctl)));
  }
  return brush != 0 ? brush : GetSysColorBrush(sysColor);
}

std::string WindowText(HWND hwnd) {
  int n = static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
  if (n <= 0) return {};
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got =
      static_cast<int>(SendMessage(hwnd, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data())));
  s.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return s;
}

void FillSys(HDC hdc, const RECT& rc, int sysColor) {
  FillRect(hdc, &rc, GetSysColorBrush(sysColor));
}

int TextWidth(HDC hdc, std::string_view s) {
  if (s.empty()) return 0;
  SIZE size;
  GetTextExtentPoint32A(hdc, s.data(), static_cast<int>(s.size()), &size);
  return size.cx;
}

int FontHeight(HDC hdc) {
  TEXTMETRICA tm;
  GetTextMetricsA(hdc, &tm);
  return tm.tmHeight;
}

void InvalidateNow(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
}

RECT DropDownRect(const RECT& owner, int width, int height) {
  RECT work;
  if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0))
    work = Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  const int below = work.bottom - owner.bottom, above = owner.top - work.top;
  int top = owner.bottom;
  if (height > below && (height <= above || above > below)) top = owner.top - height;
  int left = owner.left;
  if (left + width > work.right) left = work.right - width;
  if (left < work.left) left = work.left;
  return Rect(left, top, left + width, top + height);
}

void RegisterControlClass(const char* name, WNDPROC proc, UINT style, HCURSOR cursor) {
  WNDCLASSA wc;
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = kExtraBytes;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.hCursor = cursor != 0 ? cursor : LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

namespace {
std::mutex g_clipLock;
std::string& Clip() {
  static auto* s = new std::string;
  return *s;
}
}  // namespace

void SetClipboardText(const std::string& text) {
  std::lock_guard<std::mutex> g(g_clipLock);
  Clip() = text;
}

std::string GetClipboardText() {
  std::lock_guard<std::mutex> g(g_clipLock);
  return Clip();
}

}  // namespace w32::controls
