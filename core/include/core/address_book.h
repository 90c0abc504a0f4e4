// The address book: the operator's list of devices (user name, address,
// port, comment) kept in "IPRecord.dat" in the program folder as 400-byte
// records, shown and edited in a dialog whose SELECT hands one entry to the
// login dialog.
#pragma once

#include <cstddef>
#include <vector>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "afx/cstring.h"
#include "w32/base.h"

constexpr w32::UINT IDD_ADDRESS_BOOK = 247;

// One record of "IPRecord.dat" (little-endian, no padding).
constexpr std::size_t kAddressRecordSize = 400;
constexpr w32::DWORD kAddressCheckUser = 0x12121212;     // at 0
constexpr w32::DWORD kAddressCheckAddress = 0x4C4C4C4C;  // at 132
constexpr w32::DWORD kAddressCheckComment = 0x8A8A8A8A;  // at 264
constexpr std::size_t kAddressTextSize = 128;            // 127 characters and a zero

struct AddressBookEntry {
  CString user, address, comment;
  w32::WORD port = 0;
};

// Reads one record: false when a check word is wrong. Each text runs to its
// first zero byte within its 128 bytes.
bool ParseAddressRecord(const w32::BYTE (&record)[kAddressRecordSize], AddressBookEntry* entry);
// Builds one record; texts longer than 127 characters keep their first 127.
void BuildAddressRecord(const AddressBookEntry& entry, w32::BYTE (&record)[kAddressRecordSize]);

class CAddressBookDialog : public CDialog {
 public:
  explicit CAddressBookDialog(CWnd* parent = nullptr);
  ~CAddressBookDialog() override;

  // Results of the modal run.
  static constexpr int kSelected = 100;

  CScrollBar m_scrollBar;
  CListBox m_listUser, m_listAddress, m_listPort, m_listComment;
  std::vector<CString> m_arrUser, m_arrAddress, m_arrPort, m_arrComment;
  CString m_strUserName;
  CString m_strAddress;
  CString m_strComment;
  int m_iMajorPort = 0;
  CString m_strPort;
  int m_iUserNumber = 0;
  int m_nCurSel = 0;
  w32::BOOL m_fAddMode = 0;
  w32::WORD m_wEditKind = 0;
  w32::HANDLE m_hFile = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnAdd();
  afx_msg void OnOkButton();
  afx_msg void OnEditButton();
  afx_msg void OnButtonDelete();
  afx_msg void OnSelect();
  afx_msg void OnVScroll(w32::UINT code, w32::SHORT pos, CScrollBar* bar);
  afx_msg void OnSelchangeUserList();
  afx_msg void OnSelchangeIpAddressList();
  afx_msg void OnSelchangeMajorPortList();
  afx_msg void OnSelchangeCommentList();
  afx_msg void OnSetfocusUserList() {}
  afx_msg void OnSetfocusIpAddressList() {}
  afx_msg void OnSetfocusCommentList() {}
  afx_msg void OnDblclkList() {}
  DECLARE_MESSAGE_MAP()

 private:
  CString FilePath() const;
  void Save();
  void SelectRow(int row);
  void UpdateScroll(int position);
  void ShowEditGroup(bool edit);
  void AppendEntry(const CString& user, const CString& address, const CString& port,
                   const CString& comment);
  void SyncRows(CListBox& source);
};

// When "IPRecord.dat" is missing from the program folder: copies the system
// folder's one, or creates an empty file. 0 when a copied file cannot be
// opened, else 1. Nothing calls it.
int PrepareIPRecordFile();
