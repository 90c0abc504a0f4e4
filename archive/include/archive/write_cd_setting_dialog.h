// "Write CD Setting" (dialog 349): the operator picks the drive, whether to
// close the disc and to add the player's set-up program, and the file's name
// on the disc, before a download that is to be written to disc.
#pragma once

#include <cstdint>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"

class CDiscBurner;

class CWriteCDSettingDialog : public CDialog {
 public:
  static constexpr w32::UINT IDD = 349;

  explicit CWriteCDSettingDialog(CWnd* parent = nullptr);

  // Prepares the dialog for a source file and the writer's drive list; the
  // writer's source size is set here. 0 when there is no drive.
  int SetBurnSource(const CString& sourcePath, char** driveNames, int driveCount,
                    w32::DWORD mediaType, std::uint64_t sizeBytes);

  CComboBox m_cbDrives;
  int m_bCloseDisc = 0;
  int m_bImportLastSession = 1;
  CString m_strSourceFile;
  int m_bAppendPlayer = 0;
  CString m_strFileName;
  char** m_ppDriveNames = nullptr;
  int m_nDriveCount = 0;
  int m_iDriveIndex = 0;
  w32::DWORD m_dwMediaType = 1;
  CString m_strFolder;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  void OnSelectDrive();
  void OnCloseDisc();
  void OnImportLastSession();
  void OnAppendPlayer();
  void OnCD();
  void OnDVD();
  void OnChangeFileName();
  void OnCancelWriting();
  DECLARE_MESSAGE_MAP()
};

// The choice of target before a download to be written to disc: shows the
// dialog until the writer accepts the target (1) or the operator cancels or
// there is no drive (0). On OK the dialog's close option, drive and folder
// plus name go to the writer.
int ChooseBurnTarget(CDiscBurner& burner, const CString& sourcePath, std::uint64_t sizeBytes,
                     CWnd* parent = nullptr);
