// The "Mail" page of the settings sheet: SMTP server, sender address (with
// its continuation field on newer firmware), password check, SMTP user and
// password, and up to four alarm mail recipients, added and edited in
// CMailAccountEditDialog. APPLY reads the members and the list rows.
#pragma once

#include "afx/afxcmn.h"

// "Mail Account Edit" (dialog 270): one recipient address.
class CMailAccountEditDialog : public CDialog {
 public:
  static constexpr w32::UINT IDD = 270;
  explicit CMailAccountEditDialog(CWnd* parent = nullptr);

  CString m_strPrompt;
  CString m_strAddress;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // Refuses an address whose stored form does not fit its block field.
  void OnOK() override;
};

class MailPropertyPage : public CPropertyPage {
  DECLARE_DYNCREATE(MailPropertyPage)

 public:
  static constexpr w32::UINT IDD = 269;
  MailPropertyPage();

  // Stored recipient entries hold 47 characters and a zero.
  static constexpr int kStoredAddressLimit = 47;

  w32::BYTE m_bRecipientCount = 0;
  CListCtrl m_RecipientList;
  CString m_strMailFrom;
  CString m_strSmtpServer;
  CString m_strSmtpPassword;
  CString m_strSmtpUser;
  w32::BYTE m_bVerifyPassword = 0;  // 2 the server needs user and password, 0 not
  int m_fRecipientsChanged = 0;

  // Mode 0: displayed to stored ("name <address>", or "<address>" without an
  // at sign after the first character). Mode 1: stored to displayed (the
  // text between the first "<" and the last ">"; a text without them as it is).
  static CString FormatMailAddress(const CString& text, int mode);
  // The most sender characters the connected device keeps.
  static int SenderLimit();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnButtonAdd();
  afx_msg void OnButtonDelete();
  afx_msg void OnButtonEdit();
  afx_msg void OnRadio1268();
  afx_msg void OnRadio1269();
  afx_msg void OnChangeEdit1045();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowVerify(bool verify);
  int SelectedRow() const;
};
