// The date/time editor and its month calendar: CDateTimeEditor, a one-line
// field editor laid out in the user's locale formats with a spin control
// and a drop-down button (a flat button); CCalendarWnd, a month calendar
// popup that picks a day and hands the date to its owning editor. The
// editor's drop-down button does nothing: a caller that wants the calendar
// creates it with the editor as its owner.
#pragma once

#include "afx/afxcmn.h"
#include "config/flat_button.h"

// A date and time of the editor and the calendar.
struct CalendarDate {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  bool operator==(const CalendarDate&) const = default;
};

// Days of a month (1..12) of a Gregorian year.
int DaysInMonth(int month, int year);
// The local date and time now (the layer's clock).
CalendarDate CurrentDate();

class CDateTimeEditor;

class CCalendarWnd : public CWnd {
 public:
  CCalendarWnd();
  ~CCalendarWnd() override;

  struct Cell {
    int day = 0;
    int state = 2;  // 0 the selected day, 1 another day of the month, 2 empty
    bool today = false;
  };

  virtual w32::BOOL CreatePopup(w32::DWORD style, int x, int y, CDateTimeEditor* owner);
  void SetBackColor(w32::COLORREF color) { m_crBack = color; }
  static bool IsLeapYear(int year, bool gregorian);
  // 0 Sunday .. 6 Saturday.
  static int DayOfWeek(int day, int month, int year, bool gregorian);
  void SetDate(const CalendarDate& date);
  const CalendarDate& GetDate() const { return m_Date; }
  void BuildDayCells();

  CalendarDate m_Date;
  int m_nDaysInMonth = 31;
  Cell m_Cells[42];
  int m_nFirstDayOfWeek = 1;  // 0 Sunday .. 6 Saturday
  CString m_strWeekdays[7];
  w32::COLORREF m_crBack = 0;
  CDateTimeEditor* m_pOwner = nullptr;

 protected:
  afx_msg int OnCreate(w32::CREATESTRUCT* cs);
  afx_msg w32::BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(w32::UINT flags, CPoint pt);
  afx_msg void OnMouseMove(w32::UINT, CPoint) {}
  afx_msg void OnKeyDown(w32::UINT, w32::UINT, w32::UINT) {}
  afx_msg void OnToday();
  afx_msg void OnPrevMonth();
  afx_msg void OnNextMonth();
  afx_msg void OnPrevYear();
  afx_msg void OnNextYear();
  DECLARE_MESSAGE_MAP()

  void PaintHeader(w32::HDC dc, const w32::RECT& client);
  void PaintDays(w32::HDC dc);
  int HitDay(w32::POINT pt) const;
  void SelectDate(int day);
  void CloseCalendar();
  void MoveTo(CalendarDate date);

 private:
  w32::HFONT m_hHeadingFont = 0, m_hWeekdayFont = 0, m_hDayFont = 0, m_hTodayFont = 0;
  CButton m_Buttons[5];
};

class CDateTimeEditor : public CWnd {
 public:
  enum FieldKind { kNone = 0, kDay, kMonth, kYear, kHour, kMinute, kSecond, kAmPm };

  CDateTimeEditor();
  explicit CDateTimeEditor(w32::BOOL showTime);
  ~CDateTimeEditor() override;

  // Creates the editor as a child at (x, y); its size follows its fields.
  w32::BOOL CreateEditor(int x, int y, CWnd* parent, w32::UINT id);
  CalendarDate GetDateValue() const;
  void SetDateValue(const CalendarDate& date);
  int CanDropDown() const { return 1; }
  void OnCalendarClosed() {}
  static CString FieldFormat(int kind, bool hour24);

  w32::BOOL PreTranslateMessage(w32::MSG* msg) override;

  CalendarDate m_Value;
  CalendarDate m_SizingDate;
  CFlatButton m_btnDropDown;
  CSpinButtonCtrl m_Spin;
  int m_Fields[7] = {};
  int m_nFieldCount = 0;
  int m_nCurrentField = -1;
  int m_nCurrentKind = kNone;
  CString m_strDateSeparator, m_strTimeSeparator;
  bool m_b24Hour = true;
  CString m_strAm = "AM", m_strPm = "PM";
  w32::RECT m_rcFields{};
  w32::RECT m_rcField[7] = {};
  CString m_strFieldSeparator[7];
  int m_nWidth = 0, m_nHeight = 0;
  bool m_bFocus = false, m_bDropped = false, m_bShowTime = true, m_bHover = false;
  int m_nPendingDigit = -1;

  // Field editing, as the keys do it.
  void TypeDigit(int digit);
  void TypeMonthLetter(char letter);
  void TypeAmPmLetter(char letter);
  void StepField(int delta);
  void SetFieldLimit(bool largest);
  void NextField();
  void PrevField();
  CString FieldText(int index) const;

 protected:
  afx_msg int OnCreate(w32::CREATESTRUCT* cs);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(w32::UINT flags, CPoint pt);
  afx_msg w32::LRESULT OnMouseLeaveMsg(w32::WPARAM, w32::LPARAM);
  afx_msg void OnKeyDown(w32::UINT key, w32::UINT repeat, w32::UINT flags);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnDropDownButton() {}
  w32::BOOL OnNotify(w32::WPARAM wParam, w32::LPARAM lParam, w32::LRESULT* result) override;
  DECLARE_MESSAGE_MAP()

  void ReadLocaleFormat();
  void LayoutFields();
  void RepaintFields();

 private:
  w32::HFONT m_hFont = 0;
  void CutDay();
};
