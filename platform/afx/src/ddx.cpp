// Dialog data exchange and validation.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "afx/afxwin.h"

using namespace w32;

namespace afx_detail {
void RegisterFrameworkStrings();
}

namespace {

std::string ControlText(HWND h) {
  int n = GetWindowTextLength(h);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  GetWindowText(h, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

// Writes the text only when it differs: setting an edit's text notifies
// EN_CHANGE, and handlers that exchange data must not call themselves.
void SetIfDifferent(HWND h, const std::string& text) {
  if (ControlText(h) != text) SetWindowText(h, text.c_str());
}

// The prompt of a string id with %1 and %2 replaced.
std::string Prompt(UINT id, const std::string& a = {}, const std::string& b = {}) {
  afx_detail::RegisterFrameworkStrings();
  std::string text;
  FindStringResource(id, &text);
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"%1", a}, {"%2", b}}) {
    size_t at = text.find(key);
    if (at != std::string::npos) text.replace(at, key.size(), value);
  }
  return text;
}

[[noreturn]] void FailWith(CDataExchange* dx, const std::string& text) {
  AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
  dx->Fail();
}

// A whole number with optional blanks around it (and a sign when allowed).
bool ParseWhole(const std::string& s, bool allowSign, long long* out) {
  const char* p = s.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  if (!allowSign && *p == '-') return false;
  if (*p == '+') return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(p, &end, 10);
  if (end == p || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  *out = v;
  return true;
}

template <class T>
void ExchangeNumber(CDataExchange* dx, int id, T& value, long long lo, long long hi, UINT prompt) {
  HWND h = dx->PrepareEditCtrl(id);
  if (h == 0) return;
  if (dx->m_bSaveAndValidate) {
    long long v = 0;
    if (!ParseWhole(ControlText(h), lo < 0, &v) || v < lo || v > hi) FailWith(dx, Prompt(prompt));
    value = static_cast<T>(v);
  } else {
    SetIfDifferent(h, std::to_string(value));
  }
}

template <class T>
void CheckRange(CDataExchange* dx, T value, T lo, T hi, UINT prompt) {
  if (!dx->m_bSaveAndValidate) return;
  if (value < lo || value > hi)
    FailWith(dx, Prompt(prompt, std::to_string(lo), std::to_string(hi)));
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int id) {
  HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  m_idLastControl = id;
  m_bEditLastControl = FALSE;
  return h;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND h = PrepareCtrl(id);
  m_bEditLastControl = TRUE;
  return h;
}

void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_idLastControl != 0) {
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, m_idLastControl);
    if (h != 0) {
      // The field in error gets the focus, its text selected.
      SendMessage(m_pDlgWnd->m_hWnd, WM_NEXTDLGCTL, static_cast<WPARAM>(h), TRUE);
      if (m_bEditLastControl) SendMessage(h, EM_SETSEL, 0, -1);
    }
  }
  AfxThrowUserException();
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (CUserException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND h = dx->PrepareEditCtrl(id);
  if (h == 0) return;
  if (dx->m_bSaveAndValidate)
    value = ControlText(h);
  else
    SetIfDifferent(h, value.GetString());
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  ExchangeNumber(dx, id, value, INT_MIN, INT_MAX, AFX_IDP_PARSE_INT);
}
void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  ExchangeNumber(dx, id, value, 0, UINT_MAX, AFX_IDP_PARSE_UINT);
}
void DDX_Text(CDataExchange* dx, int id, long& value) {
  ExchangeNumber(dx, id, value, LONG_MIN < INT_MIN ? INT_MIN : LONG_MIN,
                 LONG_MAX > INT_MAX ? INT_MAX : LONG_MAX, AFX_IDP_PARSE_INT);
}
void DDX_Text(CDataExchange* dx, int id, BYTE& value) {
  HWND h = dx->PrepareEditCtrl(id);
  if (h == 0) return;
  if (dx->m_bSaveAndValidate) {
    long long v = 0;
    if (!ParseWhole(ControlText(h), true, &v) || v < 0 || v > 255)
      FailWith(dx, Prompt(AFX_IDP_PARSE_BYTE));
    value = static_cast<BYTE>(v);
  } else {
    SetIfDifferent(h, std::to_string(static_cast<unsigned>(value)));
  }
}
void DDX_Text(CDataExchange* dx, int id, WORD& value) {
  ExchangeNumber(dx, id, value, 0, 65535, AFX_IDP_PARSE_UINT);
}
void DDX_Text(CDataExchange* dx, int id, short& value) {
  ExchangeNumber(dx, id, value, SHRT_MIN, SHRT_MAX, AFX_IDP_PARSE_INT);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareCtrl(id);
  if (h == 0) return;
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(SendMessage(h, BM_GETCHECK, 0, 0));
  else
    SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND first = dx->PrepareCtrl(id);
  if (first == 0) return;
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND h = first; h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
    if (h != first && (GetWindowLongPtr(h, GWL_STYLE) & WS_GROUP)) break;
    if (!(SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
    if (dx->m_bSaveAndValidate) {
      if (SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      SendMessage(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareCtrl(id);
  if (h == 0) return;
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(SendMessage(h, LB_GETCURSEL, 0, 0));
  else
    SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void DDX_Slider(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareCtrl(id);
  if (h == 0) return;
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(SendMessage(h, TBM_GETPOS, 0, 0));
  else
    SendMessage(h, TBM_SETPOS, TRUE, value);
}

void DDX_Scroll(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareCtrl(id);
  if (h == 0) return;
  if (dx->m_bSaveAndValidate)
    value = GetScrollPos(h, SB_CTL);
  else
    SetScrollPos(h, SB_CTL, value, TRUE);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd != 0) return;
  HWND h = dx->PrepareCtrl(id);
  if (h != 0) control.SubclassWindow(h);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal) {
  CheckRange(dx, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE);
}
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal) {
  CheckRange(dx, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE);
}
void DDV_MinMaxLong(CDataExchange* dx, long value, long minVal, long maxVal) {
  CheckRange(dx, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE);
}
void DDV_MinMaxDWord(CDataExchange* dx, DWORD value, DWORD minVal, DWORD maxVal) {
  CheckRange(dx, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE);
}
void DDV_MinMaxByte(CDataExchange* dx, BYTE value, BYTE minVal, BYTE maxVal) {
  CheckRange(dx, static_cast<int>(value), static_cast<int>(minVal), static_cast<int>(maxVal),
             AFX_IDP_PARSE_INT_RANGE);
}
void DDV_MinMaxShort(CDataExchange* dx, short value, short minVal, short maxVal) {
  CheckRange(dx, static_cast<int>(value), static_cast<int>(minVal), static_cast<int>(maxVal),
             AFX_IDP_PARSE_INT_RANGE);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
  if (dx->m_bSaveAndValidate) {
    if (value.GetLength() > maxChars)
      FailWith(dx, Prompt(AFX_IDP_PARSE_STRING_SIZE, std::to_string(maxChars)));
  } else if (dx->m_bEditLastControl && dx->m_idLastControl != 0) {
    HWND h = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, dx->m_idLastControl);
    if (h != 0) SendMessage(h, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
  }
}
