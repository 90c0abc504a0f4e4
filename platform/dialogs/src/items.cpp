// Helpers on a dialog's controls by id.

#include <cerrno>
#include <cstdlib>
#include <string>

#include "internal.h"

namespace w32 {

UINT GetDlgItemText(HWND dlg, int id, LPSTR buf, int max) {
  if (buf == nullptr || max <= 0) return 0;
  buf[0] = '\0';
  HWND ctl = GetDlgItem(dlg, id);
  if (ctl == 0) return 0;
  return static_cast<UINT>(GetWindowText(ctl, buf, max));
}

BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text) {
  HWND ctl = GetDlgItem(dlg, id);
  return ctl != 0 ? SetWindowText(ctl, text != nullptr ? text : "") : FALSE;
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned) {
  if (translated != nullptr) *translated = FALSE;
  HWND ctl = GetDlgItem(dlg, id);
  if (ctl == 0) return 0;
  int n = GetWindowTextLength(ctl);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  GetWindowText(ctl, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && s[i] == '-' && isSigned) {
    negative = true;
    ++i;
  }
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return 0;
  unsigned long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + static_cast<unsigned>(s[i] - '0');
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i != s.size()) return 0;
  if (isSigned) {
    if (!negative && v > 0x7FFFFFFFull) return 0;
    if (negative && v > 0x80000000ull) return 0;
  }
  if (translated != nullptr) *translated = TRUE;
  long long signedValue = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
  return static_cast<UINT>(signedValue);
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
  std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemText(dlg, id, s.c_str());
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND ctl = GetDlgItem(dlg, id);
  if (ctl == 0) return FALSE;
  SendMessage(ctl, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  HWND ctl = GetDlgItem(dlg, id);
  return ctl != 0 ? static_cast<UINT>(SendMessage(ctl, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dlg, int first, int last, int check) {
  for (int id = first; id <= last; ++id) {
    HWND ctl = GetDlgItem(dlg, id);
    if (ctl != 0) SendMessage(ctl, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND ctl = GetDlgItem(dlg, id);
  return ctl != 0 ? SendMessage(ctl, msg, wParam, lParam) : 0;
}

}  // namespace w32
