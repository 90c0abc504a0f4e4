// CCameraEditDlg: the modal "Edit" dialog of one camera channel: title (up
// to six letters and digits), brightness, contrast, saturation and hue
// (0-255 each) and the covert and record choices.
#pragma once

#include "afx/afxwin.h"
#include "afx/cstring.h"

class CCameraEditDlg : public CDialog {
 public:
  static constexpr w32::UINT IDD = 327;
  explicit CCameraEditDlg(CWnd* parent = nullptr);

  CString m_strChannelNo;
  int m_iBR = 0;
  int m_iCT = 0;
  int m_iSU = 0;
  int m_iHU = 0;
  CString m_strTitle;
  int m_iCovert = -1;
  int m_iRecord = -1;
  CString m_strInitTitle;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnChangeEdit1434();
  afx_msg void OnChangeEdit1435();
  afx_msg void OnChangeEdit1436();
  afx_msg void OnChangeEdit1438();
  afx_msg void OnChangeEdit1439();
  DECLARE_MESSAGE_MAP()

 private:
  void NumberChanged(int id, int& field);
  bool m_bFilling = false;
};
