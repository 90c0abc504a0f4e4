// The "File Path" page: the local folders for recordings and snapshots
// (typed, or chosen with the folder picker) and the alarm sound file
// (chosen with the file-open dialog). The sheet's opener fills the members
// from the settings; APPLY copies them back and creates the two folders.
#pragma once

#include "afx/afxcmn.h"
#include "afx/cstring.h"

class RecordPage : public CPropertyPage {
  DECLARE_DYNCREATE(RecordPage)

 public:
  static constexpr w32::UINT IDD = 279;
  RecordPage();
  CString m_strRecordPath;
  CString m_strSnapshotPath;
  CString m_strAlarmAudioPath;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnButton1314();
  afx_msg void OnButton1315();
  afx_msg void OnButton1316();
  afx_msg void OnChangeEdit1040();
  afx_msg void OnChangeEdit1041();
  DECLARE_MESSAGE_MAP()

 private:
  void PickFolder(CString& member);
  // The members into the edits, the change handlers quiet meanwhile.
  void ShowMembers();
  bool m_bFilling = false;
};

// Creates the record and the snapshot folder (with the folders above them)
// as APPLY does; a folder that cannot be created is named in a message box.
// 1 when both exist afterwards.
int CreateRecordFolders(const CString& recordPath, const CString& snapshotPath);
