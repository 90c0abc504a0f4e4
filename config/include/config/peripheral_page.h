// The "Peripheral" page of the settings sheet (652M): baud rate, bus ID and
// model of the two devices on the recorder's serial bus, from the PERI
// block. The controls and the data exchange do the editing; APPLY reads the
// members (positions in the baud and model lists, IDs 0..255).
#pragma once

#include "afx/afxcmn.h"

class CPeripheralPage : public CPropertyPage {
  DECLARE_DYNCREATE(CPeripheralPage)

 public:
  static constexpr w32::UINT IDD = 275;
  CPeripheralPage();

  int m_iBaudRate1 = -1;
  int m_iModel1 = -1;
  int m_iDeviceId2 = 0;
  int m_iDeviceId1 = 0;
  int m_iModel2 = -1;
  int m_iBaudRate2 = -1;

  // The baud rates of the lists' positions.
  static constexpr w32::DWORD kBaudRates[7] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};
