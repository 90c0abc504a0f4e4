// The sensor toolbar of the single-camera unit: a 45 x 300 modeless strip
// with six framing buttons (the whole sensor frame or one of five quarter
// windows) and the horizontal and vertical flips. The device reports the
// state it is in through the frame headers (WM_SENSORSTATE); the buttons
// only ask for a change.
#pragma once

#include "afx/afxcmn.h"
#include "ui/vtx_button.h"
#include "w32/base.h"

class CCmosToolBar : public CDialog {
 public:
  enum { IDD = 340 };
  explicit CCmosToolBar(CWnd* parent = nullptr);
  ~CCmosToolBar() override;
  CCmosToolBar(const CCmosToolBar&) = delete;
  CCmosToolBar& operator=(const CCmosToolBar&) = delete;

  // Creates the modeless toolbar from its template. TRUE when created.
  w32::BOOL Create(CWnd* parent);

  // The state the device reported: framing mode 0-5, flips 0/1.
  w32::BYTE m_bFramingMode = 0;
  w32::BYTE m_bHorizontalFlip = 0;
  w32::BYTE m_bVerticalFlip = 0;

  // Asks the device for framing mode n ("/OV9653Zoom.cgi").
  void SendZoomMode(int mode);

 protected:
  w32::BOOL OnInitDialog() override;
  w32::BOOL PreTranslateMessage(w32::MSG* msg) override;
  afx_msg void OnPaint();
  afx_msg void OnFullFrame();
  afx_msg void OnQFrameLT();
  afx_msg void OnQFrameRT();
  afx_msg void OnQFrameLB();
  afx_msg void OnQFrameRB();
  afx_msg void OnQFrameCN();
  afx_msg void OnCmosHR();
  afx_msg void OnCmosVR();
  afx_msg w32::LRESULT OnCmosState(w32::WPARAM wParam, w32::LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Shows the current framing mode's button down and the others up.
  void ShowFramingButtons();
  void SendRotate(bool horizontalFirst, int first, int second);

  w32::HBITMAP m_hBackground = 0;
  int m_nBackgroundWidth = 0, m_nBackgroundHeight = 0;
  CToolTipCtrl* m_pToolTip = nullptr;
  CVtxButton m_Buttons[8];
  bool m_bButtonsMade = false;
};
