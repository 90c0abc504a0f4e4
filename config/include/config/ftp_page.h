// The "FTP" page of the settings sheet, as yet an empty page with the
// values APPLY reads (holding what the device holds until it has controls).
#pragma once

#include "afx/afxcmn.h"

class FTPPropertyPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 271;
  FTPPropertyPage();
  CString m_strServer;
  CString m_strUserName;
  CString m_strPassword;
  CString m_strDirectory;
  w32::UINT m_uPort = 0;
};
