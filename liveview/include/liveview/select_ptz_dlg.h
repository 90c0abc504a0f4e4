// "Select PTZ device": asks for the number (1-16) of the PTZ unit that the
// key buttons should drive; ESC (result PTZ_ESC_RESULT) hands control back
// to the recorder.
#pragma once

#include "afx/afxcmn.h"

constexpr int PTZ_ESC_RESULT = 20;

class CSelectPTZDlg : public CDialog {
 public:
  enum { IDD = 290 };
  explicit CSelectPTZDlg(CWnd* parent = nullptr);
  ~CSelectPTZDlg() override;

  int m_nPtzNumber = 0;
  w32::HWND m_hEscButton = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnButtonEsc();
  afx_msg w32::BOOL OnToolTipNeedText(w32::UINT id, w32::NMHDR* hdr, w32::LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  CToolTipCtrl m_ToolTip;
};

// The body of "/RS485Cmd.cgi" that selects PTZ number d (1-16): count 2, the
// two command bytes, repeat 1, interval 0x32. Writes 5 bytes.
void BuildPtzSelectBody(int d, w32::BYTE* body);
// The hot-point body of a unit type for a grid cell; answers its length (8,
// 10 or 3). `body` holds at least 10 bytes.
int BuildHotPointBody(w32::BYTE type, w32::BYTE id, w32::BYTE rank, w32::BYTE cell,
                      w32::BYTE* body);
