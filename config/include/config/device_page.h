// The "Device" page of the settings sheet (626M family): per camera channel
// the RS-485 device of the RS485 block (kind, ID, protocol, rate), changed
// row by row in the PTZ device edit dialog. The page keeps its own copy of
// all 16 channels; APPLY copies them into the block and sends it.
#pragma once

#include "afx/afxcmn.h"

class DevicePage : public CPropertyPage {
  DECLARE_DYNCREATE(DevicePage)

 public:
  static constexpr w32::UINT IDD = 320;
  DevicePage();

  CListCtrl m_DeviceList;
  w32::BYTE m_bDeviceKind[16] = {};  // 0 camera, 1 PTZ
  w32::BYTE m_bDeviceId[16] = {};
  w32::BYTE m_bProtocol[16] = {};  // 0 normal, 1 Pelco-D
  w32::DWORD m_dwRate[16] = {};
  int m_fDevicesEdited = 0;  // a row was changed

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnButtonEdit();
  afx_msg void OnDblclkList1404(w32::NMHDR* hdr, w32::LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void EditRow(int row);
  void ShowRow(int row);
};

// Camera channels of the 626M family by model: 16, 8 (618M), 4 (614M); else 0.
int RecorderChannelCount();
