// MySystemDialog: the modeless "System setting" sheet. It holds every
// settings page, adds those of the connected device's family, keeps the
// values APPLY compares with, and carries EXIT, APPLY and REBOOT in place of
// the stock buttons. OpenSystemSheet is the main window's SYSTEM CONFIG.
#pragma once

#include "archive/alarm_data_page.h"
#include "archive/network_backup.h"
#include "archive/schedule_page.h"
#include "archive/search_list.h"
#include "archive/search_list.h"  // WM_PRESETDOWNLOAD
#include "config/account_page.h"
#include "config/alarm_page.h"
#include "config/alarm_trigger_page.h"
#include "config/block_fields.h"
#include "config/camera_page.h"
#include "config/ddns_page.h"
#include "config/detection_page.h"
#include "config/device_page.h"
#include "config/dvr_date_page.h"
#include "config/dvr_record_page.h"
#include "config/file_path_page.h"
#include "config/ftp_page.h"
#include "config/general_page.h"
#include "config/mail_page.h"
#include "config/network_page.h"
#include "config/online_user_page.h"
#include "config/peripheral_351h_page.h"
#include "config/peripheral_page.h"
#include "config/server_time_page.h"
#include "config/timer_record_page.h"
#include "config/tree_prop_sheet.h"
#include "config/video_setting_page.h"

constexpr w32::UINT WM_APPLYSNTP = w32::WM_USER + 28;

class MySystemDialog : public CTreePropSheet {
  DECLARE_DYNAMIC(MySystemDialog)

 public:
  MySystemDialog();
  explicit MySystemDialog(w32::UINT captionId, CWnd* parent = nullptr, w32::UINT selectPage = 0);
  explicit MySystemDialog(w32::LPCSTR caption, CWnd* parent = nullptr, w32::UINT selectPage = 0);
  ~MySystemDialog() override;

  static constexpr w32::UINT kExitId = 8000, kApplyId = 8001, kRebootId = 8002;

  void AddPagesByModel();
  int LoadSystemConfig();
  int DisableButtons();
  int EnableButtons();
  w32::BOOL OnInitDialog() override;

  // APPLY's senders: each takes its page's values (after the page's data
  // exchange), patches what changed into the configuration blocks and sends
  // the touched blocks. A page without a window is skipped. A text that
  // does not fit its field with its zero is written nowhere: the sender
  // shows its message and sends nothing.
  int SendNetworkConfig(NetworkConfigPage* page);
  int SendAccountConfig(AccountPropertyPage* page);
  int SendAlarmConfig(AlarmPropertyPage* page, CAlarmTriggerPage* triggerPage);
  int SendMailConfig(MailPropertyPage* page);
  int SendFtpConfig(FTPPropertyPage* page);
  int SendDeviceConfig(DevicePage* page);
  int SendDetectionConfig(DetectionPage* page);
  int SendCameraConfig(CameraPage* page);
  int SendDnsConfig(CDNSPage* page);
  int SendPeripheralConfig(CPeripheralPage* page);
  int SendSntpConfig(CSNTPPage* page);
  int SendGeneralConfig(ToolBoxPropertyPage* page);
  int SendTimerRecordConfig(TimerRecordPage* page);
  int SendDvrDate(DVRDatePage* page);
  int SendDvrRecordSetting(DVRRecordPage* page);
  // The video-setting page's choices into the image-setting record; when
  // the frame size or the resolution changed, the image threads are told to
  // reset (and answer within 30 ms). 1 then, else 0. Nothing calls it.
  int ApplyResolution(CSetIxtalCmdPage* page);
  // APPLY's first step: the fields of every page APPLY reads that has a
  // window, the page on show first. False when one refuses a field: its
  // prompt was shown and its page is on show with the field focused.
  bool TakePageFields();

  NetworkConfigPage m_NetworkPage;
  MailPropertyPage m_MailPage;
  FTPPropertyPage m_FtpPage;
  AccountPropertyPage m_AccountPage;
  CPeripheralPage m_PeripheralPage;
  ToolBoxPropertyPage m_GeneralPage;
  RecordPage m_RecordPage;
  AlarmPropertyPage m_AlarmPage;
  C35HPeripheral m_35HPeripheralPage;
  CAlarmTriggerPage m_AlarmTriggerPage;
  COnlineUserPage m_OnlineUserPage;
  CScheduleRecordPage m_ScheduleRecordPage;
  AlarmDataPage m_AlarmDataPage;
  CSetIxtalCmdPage m_SetIxtalCmdPage;
  CSNTPPage m_SntpPage;
  CDNSPage m_DnsPage;
  DevicePage m_DevicePage;
  DetectionPage m_DetectionPage;
  CameraPage m_CameraPage;
  DownloadFilePage m_DownloadFilePage;
  CEventPage m_EventPage;
  TimerRecordPage m_TimerRecordPage;
  DVRDatePage m_DvrDatePage;
  DVRRecordPage m_DvrRecordPage;

  CButton m_btnExit;
  CButton m_btnApply;
  CButton m_btnReboot;

  // Loaded values: what the blocks held when the window was made; APPLY
  // compares the pages with them.
  w32::DWORD m_cfgIpAddress = 0;  // first octet high
  w32::DWORD m_cfgGateway = 0;
  w32::DWORD m_cfgSubnetMask = 0;
  w32::WORD m_cfgWebPort = 0;
  w32::BYTE m_cfgAddressType = 0;
  CString m_cfgPppoeUser;
  CString m_cfgPppoePassword;
  w32::DWORD m_cfgDnsServer = 0;
  int m_cfgDdnsEnable = 0;
  int m_cfgDnsAuto = 0;
  CString m_cfgDdnsUser;
  CString m_cfgDdnsPassword;
  CString m_cfgDdnsDomain;
  int m_cfgDdnsProvider = 0;
  CString m_cfgMailFrom;
  CString m_cfgSmtpServer;
  CString m_cfgSmtpPassword;
  CString m_cfgSmtpUser;
  w32::BYTE m_cfgSmtpAuth = 0;
  int m_cfgAlarmDuration = 0;
  w32::BYTE m_cfgPostPictures = 0;
  w32::BYTE m_cfgAlarmResolution = 0;
  w32::BYTE m_cfgAlarmAction = 0;
  w32::BYTE m_cfgAlarmSource = 0;
  w32::BYTE m_cfgMaxUsers = 0;
  CString m_cfgFtpServer;
  CString m_cfgFtpPassword;
  CString m_cfgFtpUser;
  CString m_cfgFtpDirectory;
  w32::WORD m_cfgFtpPort = 0;
  CString m_cfgSntpServer;
  int m_cfgTimeZone = 0;
  w32::BYTE m_cfgSntpMode = 0;
  w32::BYTE m_cfgSntpAutomatic = 0;
  w32::BYTE m_cfgImageResolution = 0;
  w32::BYTE m_cfgImageQuality = 0;
  w32::WORD m_wFrameWidth = 0;
  w32::WORD m_wFrameHeight = 0;
  int m_cfgPeriBaud1 = 0, m_cfgPeriBaud2 = 0;
  int m_cfgPeriModel1 = 0, m_cfgPeriModel2 = 0;
  int m_cfgPeriId1 = 0, m_cfgPeriId2 = 0;
  CString m_cfgTitle;
  CString m_cfgChannel1Name;
  CString m_cfgChannel2Name;
  w32::BYTE m_cfgTimerEnable[7] = {};
  w32::WORD m_cfgTimerStart[7] = {};
  w32::WORD m_cfgTimerEnd[7] = {};

  // Set by the senders, read by APPLY: the linked units need rebuilding.
  w32::BOOL m_fPeripheralChanged = 0;
  w32::BOOL m_fDevicesChanged = 0;

 protected:
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnClickOK();
  afx_msg void OnClickApply();
  afx_msg void OnClickReboot();
  afx_msg w32::LRESULT OnDownloadNotify(w32::WPARAM wParam, w32::LPARAM lParam);
  // Sync Time of the time-server page: its values become the loaded ones
  // and the SNTP block is sent when they changed it. 0.
  afx_msg w32::LRESULT OnSntpChanged(w32::WPARAM wParam, w32::LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// The main window's SYSTEM CONFIG: closes and deletes an open sheet;
// otherwise deletes one left from an earlier opening, fetches the
// configuration and opens a new sheet owned by `owner` (the main window)
// on the calling (user interface) thread. 1 when a sheet was opened.
int OpenSystemSheet(CWnd* owner = nullptr);
