// CDetectionEditDlg: the modal "Edit" dialog of one camera channel's motion
// detection: on/off, the LS, SS, TS and RE values, the alarm input mode and
// the motion area, a 16 x 12 grid edited with the mouse over the channel's
// live picture. "Setup" enlarges the dialog and starts taking frames, one
// at a time, from the main window's frame drawing (the capture hand-off of
// the shared state) on the editor's own frame thread.
#pragma once

#include <atomic>
#include <vector>

#include "afx/afxcmn.h"
#include "afx/cstring.h"

// The 24-byte motion area of a channel: 12 rows of two bytes; row r's
// columns 0-7 are bits 0-7 of byte 2r+1, columns 8-15 bits 0-7 of byte 2r.
struct MotionAreaMask {
  w32::BYTE bytes[24] = {};
  static constexpr int kCells = 192;
  static int ByteOf(int cell) { return (cell / 8) ^ 1; }
  bool Get(int cell) const { return (bytes[ByteOf(cell)] >> (cell % 8)) & 1; }
  void Set(int cell, bool on) {
    const w32::BYTE bit = static_cast<w32::BYTE>(1u << (cell % 8));
    bytes[ByteOf(cell)] =
        static_cast<w32::BYTE>(on ? bytes[ByteOf(cell)] | bit : bytes[ByteOf(cell)] & ~bit);
  }
  void Invert(int cell) { Set(cell, !Get(cell)); }
  bool Any() const {
    for (w32::BYTE b : bytes)
      if (b) return true;
    return false;
  }
};

class CDetectionEditDlg : public CDialog {
 public:
  static constexpr w32::UINT IDD = 324;
  explicit CDetectionEditDlg(CWnd* parent = nullptr);
  ~CDetectionEditDlg() override;

  CButton m_btnSelectAll;
  CButton m_btnClearAll;
  int m_iAlarmMode = -1;
  int m_iDetect = -1;
  CString m_strChannelNo;
  int m_iLS = 0;
  int m_iRE = 0;
  int m_iSS = 0;
  int m_iTS = 0;
  MotionAreaMask m_AreaMask;

  // 1 from the first captured frame on (written by the frame thread).
  std::atomic<int> m_fFrameReady{0};
  w32::WORD m_wPicWidth = 0;
  w32::WORD m_wPicHeight = 0;
  w32::BYTE* m_pCaptureBuffer = nullptr;
  // The current picture: 24-bit bottom-up rows of m_wPicWidth x 3 bytes,
  // written by the frame thread and read by the paint under m_FrameLock.
  w32::BYTE* m_pFrameCopy = nullptr;
  w32::WORD m_wViewWidth = 320;
  w32::WORD m_wViewHeight = 228;
  w32::WORD m_wViewX = 0;
  w32::WORD m_wViewY = 0;
  w32::HDC m_hMemDC = 0;
  w32::HBITMAP m_hMemBitmap = 0;
  MotionAreaMask m_MarkMask;
  w32::BYTE m_bMouseState = 1;  // 1 idle, 4 pressed, 2 dragging
  w32::POINT m_ptDragStart{};
  w32::POINT m_ptDragNow{};
  w32::HANDLE m_hFrameThread = 0;
  w32::DWORD m_dwFrameThreadId = 0;
  w32::HANDLE m_hStartEvent = 0;
  w32::HANDLE m_hStopEvent = 0;

  static constexpr w32::DWORD kFrameCopySize = 3 * 1024 * 512;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnButtonSetup();
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(w32::UINT flags, CPoint point);
  afx_msg void OnMouseMove(w32::UINT flags, CPoint point);
  afx_msg void OnLButtonUp(w32::UINT flags, CPoint point);
  afx_msg void OnButtonSelectAll();
  afx_msg void OnButtonClearAll();
  afx_msg void OnChangeEdit1417();
  afx_msg void OnChangeEdit1418();
  afx_msg void OnChangeEdit1419();
  afx_msg void OnChangeEdit1420();
  DECLARE_MESSAGE_MAP()

 private:
  static w32::DWORD FrameCopyThread(w32::LPVOID param);
  void TakeFrame();
  int RowHeight() const;
  // The cell under a client point, or -1 when the point is outside the grid.
  int CellAt(w32::POINT p) const;
  w32::RECT CellRect(int cell) const;
  void MarkPointerCell(int cell);
  void ClearMarks();
  void NumberChanged(int id, int high, int& field);

  w32::CRITICAL_SECTION m_FrameLock;
  std::vector<w32::BYTE> m_Scratch;     // the paint's own composition image
  std::atomic<w32::HWND> m_hTarget{0};  // the window the frame thread repaints
  int m_iGivenAlarmMode = -1, m_iGivenDetect = -1;
  bool m_bFilling = false;
};
