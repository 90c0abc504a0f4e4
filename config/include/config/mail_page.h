// The "Mail" page of the settings sheet, as yet an empty page with the
// values APPLY reads (holding what the device holds until it has controls).
#pragma once

#include "afx/afxcmn.h"

class MailPropertyPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 269;
  MailPropertyPage();
  w32::BYTE m_bRecipientCount = 0;
  CListCtrl m_RecipientList;  // 1267, one column: the displayed addresses
  CString m_strMailFrom;
  CString m_strSmtpServer;
  CString m_strSmtpPassword;
  CString m_strSmtpUser;
  w32::BYTE m_bVerifyPassword = 0;  // 2 the server needs user and password, 0 not
  int m_fRecipientsChanged = 0;

  // Mode 0, displayed to stored: "name <name@host>" (or "<text>" without an
  // at sign after the first character); mode 1, stored to displayed: the
  // characters between the first "<" and the last ">".
  static CString FormatMailAddress(const CString& text, int mode);
};
