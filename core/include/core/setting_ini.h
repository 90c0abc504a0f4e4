// The settings of the client: "Setting.ini" in the program folder, section
// "Tolvane", plus the program folder and the Desktop folder.
#pragma once

#include <atomic>
#include <mutex>

#include "afx/cstring.h"
#include "w32/base.h"

// The login defaults: the device's factory administrator account.
constexpr const char* kDefaultLoginUser = "admin";
constexpr const char* kDefaultLoginPassword = "pelso";

class CSettingINI {
 public:
  static constexpr int kKeyCount = 48;

  CSettingINI();
  ~CSettingINI() = default;

  // Fills the program folder, reads "Setting.ini" (missing keys take their
  // load defaults), reads the Desktop folder and prepares the folder
  // settings. Returns 1.
  int LoadSetting();
  // Writes every saved key back, in the file's order. Returns 1; 0 when the
  // file could not be written (said on standard error).
  int SaveSetting();

  // "Turbo repeat step" lives in the shared state (b_TurboRepeatStep); the
  // shared state attaches its member here. Until then a member of this
  // object holds it.
  void AttachTurboRepeatStep(w32::BYTE* target) { m_pTurboRepeatStep = target; }
  w32::BYTE& TurboRepeatStep() {
    return m_pTurboRepeatStep ? *m_pTurboRepeatStep : m_bTurboRepeatStepOwn;
  }

  // The settings file's full name (program folder + "Setting.ini").
  CString SettingFileName() const { return m_strProgramPath + "Setting.ini"; }

  // 1. section name, 2. key names in the order of the key table (index
  // n - 1 holds key n; the seventeenth stays empty).
  CString m_strSection;
  CString m_strKeyName[kKeyCount];

  // 3.
  int m_nImageResolution;
  int m_nBrightness;
  int m_nContrast;
  int m_nSaturation;
  // 4. sent as the login's password; never loaded or saved.
  CString m_strPassword;
  // 5.
  CString m_strUsername;
  CString m_strServerName;
  w32::WORD m_wWebPort;
  // 6. the host name that a login by name replaced by its dotted address
  // (written by the command transport, read by the re-login and the save).
  char m_szHostName[256];
  // 7.
  int m_nSubPortNumber;
  w32::WORD m_wZoomRatio;
  w32::WORD m_wFrameRate;
  w32::WORD m_wTargetBitRate;
  w32::WORD m_wPeakBitRate;
  w32::WORD m_wControlBitRateType;
  w32::BYTE m_bResolutionType;
  w32::BYTE m_bImageQuility;
  // Read by the receive thread's frame-header parser while APPLY writes it.
  std::atomic<w32::BYTE> m_bAlarmAutoSwitchVideo;
  w32::WORD m_wSearchListHDD;
  w32::BYTE m_bSearchListType;
  w32::WORD m_wSearchListMaxNumber;
  w32::BYTE m_bSelectedChannel;
  w32::WORD m_wLastConnectionMAC1;
  w32::WORD m_wLastConnectionMAC2;
  w32::BYTE m_bRETRAlarmRecord;
  // Written by the receive thread (the R.E.T.R. state) and by APPLY on the
  // window's thread; read by the receive thread for every frame.
  std::atomic<w32::BYTE> m_bAlarmTriggerRecord;
  w32::WORD m_wAlarmEnableButton;
  int m_nAlarmTriggerQuality;
  int m_nAlarmTriggerResolution;
  w32::DWORD m_dwTriggerWavPathLoword;
  w32::BYTE m_bTriggerCloseTimeHour;
  w32::BYTE m_bTriggerCloseTimeMin;
  w32::BYTE m_bTriggerCloseTimeDate;
  // 8.
  CString m_strDesktopPath;
  // 9. "Record Path" and "Snapshot Path" are read and completed by several
  // threads (the record button and the settings sheet on the window's
  // thread, the alarm start on the receive thread, a roll-over on a
  // recorder's thread, a snapshot on the drawing thread): while any of them
  // may run, they are reached only through the accessors below, which take
  // one lock. The members themselves serve the loading and saving of the
  // file and the set-up before those threads exist.
  CString m_strRecordPath;
  CString m_strSnapshotPath;
  CString m_strUpgradeFWPath;
  CString m_strUpgradeDVRFWPath;
  // 10. ends in "\".
  CString m_strProgramPath;
  // 11.
  CString m_strTriggerWavPath;
  CString m_strNetworkFileDirectory;
  // 12.
  int m_nDynamicDownloadOption;
  int m_nWriteCDOption;
  int m_nWriteCDCloseOption;
  // 13. the disc writer's append-player choice; not part of the file.
  w32::DWORD m_dwAppendPlayer;

  // Copies of the two folders, and their replacement (APPLY), under the lock.
  CString RecordPath() const;
  CString SnapshotPath() const;
  void SetRecordPath(const CString& folder);
  void SetSnapshotPath(const CString& folder);
  // The folder a recording or a snapshot is written into: "\" is appended
  // to the stored setting when it does not end in one, under the lock, and
  // the completed text is returned.
  CString CompleteRecordPath();
  CString CompleteSnapshotPath();

 private:
  mutable std::mutex m_PathLock;  // guards m_strRecordPath and m_strSnapshotPath
  w32::BYTE m_bTurboRepeatStepOwn = 5;
  w32::BYTE* m_pTurboRepeatStep = nullptr;  // the shared state's member once attached
};
