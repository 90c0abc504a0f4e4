// The firmware upgrade dialog "Upgrade Firware": shows the device's firmware
// version, lets the operator choose the package (an image file, or a folder
// of component files for the 626M family), loads it, starts the upload
// worker that suits the model and firmware, and tells the device to cancel
// whenever the operator closes it, and when the process ends while it is
// open.
#pragma once

#include <memory>
#include <mutex>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "afx/cstring.h"
#include "config/firmware_image.h"
#include "w32/session_end.h"

constexpr w32::UINT IDD_UPGRADE_FW = 316;
constexpr int IDC_FW_VERSION = 1385;
constexpr int IDC_FW_FILE_PATH = 1387;
constexpr int IDC_FW_FIND = 1386;
constexpr int IDC_FW_PROGRESS = 1389;
constexpr int IDC_FW_UPGRADE = 1388;
constexpr int IDC_FW_CANCEL = 1392;
constexpr int IDC_FW_COMPONENT = 1195;
constexpr int IDC_FW_SUCCESS = 1068;

class CUpgradeFWDlg : public CDialog {
 public:
  explicit CUpgradeFWDlg(CWnd* parent = nullptr);
  ~CUpgradeFWDlg() override;

  w32::HANDLE m_hStopEvent = 0;
  CProgressCtrl m_ctrlProgress;
  CString m_strFilePath;
  CString m_strVersion;
  int m_nComponent = -1;
  FirmwareImageSet m_ImageSet;
  w32::BYTE m_nLoadedFiles = 0;
  w32::HANDLE m_hUpgradeThread = 0;
  w32::DWORD m_dwUpgradeThreadId = 0;
  w32::DWORD m_dwTotalBytes = 0;
  FirmwareComponentRow* m_pComponents = nullptr;

  void UpgradeImageFile();
  void UpgradeComponentFolder();
  void CancelImageUploadByCgi();
  void CancelImageUploadByCommand();
  void CancelFolderUploadByCgi();
  void CancelFolderUploadByCommand();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  void OnCancel() override;

  afx_msg void OnButtonFind();
  afx_msg void OnFwdlgUpgrade();
  afx_msg void OnSelchangeCombo1195();
  afx_msg w32::LRESULT OnEnableUpgradeButton(w32::WPARAM w, w32::LPARAM l);
  afx_msg w32::LRESULT OnDisableUpgradeButton(w32::WPARAM w, w32::LPARAM l);
  afx_msg w32::LRESULT OnUpgradeFinished(w32::WPARAM w, w32::LPARAM l);
  afx_msg void OnButtonSuccess();
  DECLARE_MESSAGE_MAP()

 private:
  // The session-end handler that was installed before the dialog's own.
  struct SessionEndChain {
    std::mutex lock;
    w32::kernel::SessionEndHandler handler;
  };

  void EndImageWorker();
  void EndFolderWorker(w32::DWORD waitMs);
  void CancelUpload(bool byCgi, bool folder);
  void EndWorker(bool folder);
  void ChainSessionEnd();

  std::shared_ptr<SessionEndChain> m_pSessionEnd;
};
