// The "Device" page of the settings sheet, as yet an empty page with the
// values APPLY reads (holding what the device holds).
#pragma once

#include "afx/afxcmn.h"

class DevicePage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 320;
  DevicePage();
  w32::BYTE m_bDeviceKind[16] = {};  // 0 camera, 1 PTZ
  w32::BYTE m_bDeviceId[16] = {};
  w32::BYTE m_bProtocol[16] = {};  // 0 normal, 1 Pelco-D
  w32::DWORD m_dwRate[16] = {};
  int m_fDevicesEdited = 0;  // a row was changed
};
