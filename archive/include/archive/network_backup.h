// The "Network Backup" page: copies a stretch of a recorder's recording into
// a local ".dvr" file over a connection of its own, with the progress dialog
// "DVR-Network Backup" and its worker thread.
#pragma once

#include <atomic>
#include <mutex>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "afx/ccombobox.h"
#include "afx/cdatetimectrl.h"
#include "afx/cpropertysheet.h"
#include "w32/net.h"

constexpr w32::UINT WM_DOWNLOADSTATUS = w32::WM_USER + 18;   // wParam status, lParam percent
constexpr w32::UINT WM_CONVERTDOWNLOAD = w32::WM_USER + 20;  // the page to itself after PLAY

// The frame header of the backup stream (little-endian).
struct BackupFrameHeader {
  w32::DWORD length;  // payload bytes of a data frame
  w32::DWORD type;    // 1 end, 3 data, 6 the device ends the backup; others skipped
};

// "%s\CH%.2d_%.4d.dvr" for the first number 1..9999 without such a file (a
// folder of that name counts as taken), else "%s\CH%.2d_Temp.dvr". Empty
// when the path does not fit 512 bytes.
CString MakeBackupFileName(const CString& folder, unsigned channel);

class DownloadFilePage;

class CNetworkBackupDlg : public CDialog {
 public:
  static constexpr w32::UINT IDD = 331;
  CNetworkBackupDlg(CWnd* parent, DownloadFilePage* page);
  ~CNetworkBackupDlg() override;

  DownloadFilePage* m_pPage;
  CProgressCtrl m_ctlProgress;
  w32::HANDLE m_hDownloadThread = 0;
  w32::HANDLE m_hStartEvent, m_hStopEvent, m_hSpareEvent;
  int m_bCopyToCD;
  w32::SYSTEMTIME m_tDate, m_tTime;
  int m_iHddNumber;
  int m_iChannel;  // from 0
  int m_iSizeMB;
  CString m_strFilePath;
  CString m_strStatus;
  std::atomic<int> m_bFinished{0};
  std::atomic<int> m_bAbort{0};  // the dialog is going away: the thread stops

  // The worker's connection, so that closing the dialog can end a receive.
  std::mutex m_socketLock;
  w32::SOCKET m_hSocket;

 protected:
  w32::BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnButtonPlay();
  w32::LRESULT OnDownloadStatus(w32::WPARAM status, w32::LPARAM percent);
  // The player's ready answer (KB between notices, its window) and its
  // request for no further notices.
  w32::LRESULT OnPlayerBufferSize(w32::WPARAM kilobytes, w32::LPARAM window);
  w32::LRESULT OnPlayerNotify(w32::WPARAM, w32::LPARAM);
  void OnPaint();
  // Stops and joins the worker; the file of a download that did not finish
  // goes with it.
  void StopThread();
  friend void EndBackupDownload();
  DECLARE_MESSAGE_MAP()
};

// The worker; `param` is the CNetworkBackupDlg. Returns 0.
w32::DWORD DownloadFileThread(w32::LPVOID param);

// Stops a backup download that is under way, as Cancel does: its worker is
// stopped and joined, and the file of the unfinished download is removed. A
// finished download is left as it is. For the ends of the program that do
// not wait for the progress dialog (the window manager's close, a signal);
// called on the dialog's thread.
void EndBackupDownload();

class DownloadFilePage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 330;
  DownloadFilePage();
  ~DownloadFilePage() override;

  int m_iHddIndex = -1;
  int m_iBackupSizeMB = 5;
  w32::UINT m_uChannel = 1;
  CString m_strFilePath;
  int m_bDynamicDownload = 0;
  int m_bCopyToCD = 0;
  int m_bPathChosen = 0;
  CString m_strFolder;
  CString m_strLastFile;
  CDateTimeCtrl* m_pDateCtrl = nullptr;
  CDateTimeCtrl* m_pTimeCtrl = nullptr;
  w32::SYSTEMTIME m_tStartDate{}, m_tStartTime{};
  w32::BYTE m_abHddMap[32] = {};
  w32::BYTE m_byHddExtra = 0;
  w32::BYTE m_byHddNumber = 0;
  CComboBox m_cbHdd;

  void MakeFileName();
  void OnButtonStart();
  w32::BOOL OnSetActive() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  void OnChangeEdit1040();
  void OnChangeEdit1041();
  void OnButtonFilePath();
  void OnCheckDynamicDownload();
  void OnCheckCopyToCd();
  w32::LRESULT OnQueueWorkerRequest(w32::WPARAM, w32::LPARAM);
  DECLARE_MESSAGE_MAP()
};
