#include "config/page_controls.h"

#include <string>

#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/user.h"

using namespace w32;

namespace pagectl {

DialogTemplate PageFrame(UINT id, const char* caption) {
  DialogTemplate t;
  t.id = id;
  t.caption = caption;
  t.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
  t.fontFace = "System";
  t.pointSize = 10;
  t.cx = 230;
  t.cy = 130;
  return t;
}

void Show(HWND page, std::initializer_list<int> ids, bool show) {
  for (int id : ids)
    if (HWND h = GetDlgItem(page, id)) ShowWindow(h, show ? SW_SHOW : SW_HIDE);
}

void Enable(HWND page, std::initializer_list<int> ids, bool enable) {
  for (int id : ids)
    if (HWND h = GetDlgItem(page, id)) EnableWindow(h, enable ? TRUE : FALSE);
}

void CheckPair(HWND page, int first, int second, bool firstOn) {
  CheckDlgButton(page, first, firstOn ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, second, firstOn ? BST_UNCHECKED : BST_CHECKED);
}

long long ReadDigits(const char* text, long long cap) {
  long long value = -1;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') continue;
    if (value < 0) value = 0;
    if (value < cap) value = value * 10 + (*p - '0');
    if (value > cap) value = cap;
  }
  return value;
}

void CaretToEnd(HWND edit) {
  const LRESULT length = SendMessage(edit, WM_GETTEXTLENGTH, 0, 0);
  SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(length), length);
  SendMessage(edit, EM_SCROLLCARET, 0, 0);
}

int CutEditText(HWND edit, int limit) {
  if (edit == 0) return 0;
  const int length = static_cast<int>(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0));
  if (length <= limit) return 0;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GetWindowText(edit, text.data(), length + 1);
  text.resize(static_cast<size_t>(limit));
  SetWindowText(edit, text.c_str());
  CaretToEnd(edit);
  return 1;
}

}  // namespace pagectl
