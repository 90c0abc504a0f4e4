// CDeviceEditDlg: the modal "Edit" dialog of the device on one camera
// channel's RS-485 line: kind, ID (0-255), protocol and line rate.
#pragma once

#include "afx/afxwin.h"
#include "afx/cstring.h"

class CDeviceEditDlg : public CDialog {
 public:
  static constexpr w32::UINT IDD = 321;
  explicit CDeviceEditDlg(CWnd* parent = nullptr);

  int m_iDevice = -1;
  int m_iProtocol = -1;
  int m_iRate = -1;
  int m_iDeviceId = 0;
  CString m_strChannelNo;

  // The line rates of the RATE list, by index; -1 for a rate it does not hold.
  static constexpr int kRateCount = 7;
  static const w32::DWORD kRates[kRateCount];
  static int RateIndex(w32::DWORD rate);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnPaint();
  afx_msg void OnLButtonDblClk(w32::UINT flags, CPoint point);
  afx_msg void OnMouseMove(w32::UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  int m_iGivenDevice = -1, m_iGivenProtocol = -1;
};
