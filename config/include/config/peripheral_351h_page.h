// The read-only "Peripheral" page of the second recorder family: the id
// and model name of the current linked unit. No page set adds it.
#pragma once

#include "afx/afxcmn.h"
#include "afx/cstring.h"

class C35HPeripheral : public CPropertyPage {
  DECLARE_DYNCREATE(C35HPeripheral)

 public:
  static constexpr w32::UINT IDD = 288;
  C35HPeripheral();

  CString m_strModel;
  CString m_strDeviceID;

  // The model name of a unit type code; null for a code without one.
  static const char* ModelName(w32::BYTE type);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
};
