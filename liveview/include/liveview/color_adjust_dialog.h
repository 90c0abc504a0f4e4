// The skinned colour adjustment dialog: brightness, contrast and hue of the
// device's picture on sliders with their edits. The button with id 1 (the
// Apply picture) sends the values and stays open; the one with id 2 (the OK
// picture) closes without sending.
#pragma once

#include "afx/afxcmn.h"
#include "ui/vtx_button.h"

class CColorAdjustDialog : public CDialog {
 public:
  enum { IDD = 278 };
  explicit CColorAdjustDialog(CWnd* parent = nullptr);
  ~CColorAdjustDialog() override;

  // Device values as read; the caller sets them before DoModal.
  int m_nDeviceBrightness = 0;
  int m_nDeviceContrast = 96;
  int m_nDeviceHue = 0;
  // Slider positions and edit values: brightness, contrast, hue, saturation
  // (the fourth row is hidden and never sent).
  int m_nSliderBrightness = 0, m_nSliderContrast = 0, m_nSliderHue = 0, m_nSliderSaturation = 0;
  int m_nEditBrightness = 0, m_nEditContrast = 96, m_nEditHue = 0, m_nEditSaturation = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  w32::BOOL PreTranslateMessage(w32::MSG* msg) override;
  afx_msg void OnCloseButton();
  afx_msg void OnButtonDefault();
  afx_msg void OnHScroll(w32::UINT code, w32::UINT pos, CScrollBar* bar);
  afx_msg void OnChangeEdit1040();
  afx_msg void OnChangeEdit1041();
  afx_msg void OnChangeEdit1042();
  afx_msg void OnChangeEdit1043();
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(w32::UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void EditChanged(int editId, int& editValue, int& sliderValue);

  w32::HBITMAP m_hFrame[9] = {};
  CVtxButton m_Apply, m_Ok, m_Default, m_Close;
  CVtxButton m_Icons[3];
  CToolTipCtrl m_ToolTip;
  bool m_bSkinned = false;
};

// Device value <-> shown value of brightness and hue on the 652M, the 351H
// family and the 830T: shifted by 128 (the rule is its own inverse).
constexpr int ShiftColorValue(int v) { return v < 128 ? v + 128 : v - 128; }
