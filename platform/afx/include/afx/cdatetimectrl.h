// CDateTimeCtrl: the framework's wrapper of the date and time picker.
#pragma once

#include "afx/afxwin.h"
#include "afx/ctime.h"

class CDateTimeCtrl : public CWnd {
  DECLARE_DYNAMIC(CDateTimeCtrl)

 public:
  w32::BOOL Create(w32::DWORD style, const w32::RECT& rect, CWnd* parent, w32::UINT id);
  w32::BOOL SetFormat(w32::LPCSTR format) {
    return static_cast<w32::BOOL>(
        SendMessage(w32::DTM_SETFORMAT, 0, reinterpret_cast<w32::LPARAM>(format)));
  }
  // GDT_VALID with the picker's value, GDT_NONE, or GDT_ERROR.
  w32::DWORD GetTime(w32::SYSTEMTIME* st) const {
    return static_cast<w32::DWORD>(
        SendMessage(w32::DTM_GETSYSTEMTIME, 0, reinterpret_cast<w32::LPARAM>(st)));
  }
  w32::DWORD GetTime(CTime& time) const;
  w32::BOOL SetTime(const w32::SYSTEMTIME* st) {
    return static_cast<w32::BOOL>(SendMessage(w32::DTM_SETSYSTEMTIME,
                                              st != nullptr ? w32::GDT_VALID : w32::GDT_NONE,
                                              reinterpret_cast<w32::LPARAM>(st)));
  }
  w32::BOOL SetTime(const CTime& time);
  w32::BOOL SetRange(const w32::SYSTEMTIME* minTime, const w32::SYSTEMTIME* maxTime);
  CWnd* GetMonthCalCtrl() const {
    return CWnd::FromHandle(static_cast<w32::HWND>(SendMessage(w32::DTM_GETMONTHCAL)));
  }
};

// The picker's value as a time (local time).
void DDX_DateTimeCtrl(CDataExchange* dx, int id, CTime& value);
