// The settings file "Setting.ini".
#include "core/setting_ini.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/app_state.h"
#include "w32/cfg.h"
#include "w32/fs.h"
#include "w32/kernel.h"

using namespace w32;

namespace {

// Key names in the order of the key table; index n - 1 holds key n.
constexpr const char* kKeyNames[CSettingINI::kKeyCount] = {
    "LANGUAGE",                  // 1
    "Image Quility",             // 2
    "ServerPort",                // 3
    "Image Resolution",          // 4
    "Turbo repeat step",         // 5
    "Username",                  // 6
    "brightness",                // 7
    "contrast",                  // 8
    "saturation",                // 9
    "AvSwitch Option",           // 10
    "RETR Alarm Record",         // 11
    "Enable_ALARM",              // 12
    "ALARM_DURATION",            // 13
    "Server Name",               // 14
    "Sub Port Number",           // 15
    "Network File Directory",    // 16
    "",                          // 17
    "Zoom Ratio",                // 18
    "Frame Rate",                // 19
    "Target Bit Rate",           // 20
    "Peak Bit Rate",             // 21
    "Control Bit Rate Type",     // 22
    "Resolution Type",           // 23
    "Selected Channel",          // 24
    "Dynamic Download Option",   // 25
    "Write CD Option",           // 26
    "Record Path",               // 27
    "Snapshot Path",             // 28
    "Upgrade FW Path",           // 29
    "Last Connection MAC1",      // 30
    "Last Connection MAC2",      // 31
    "Alarm Trigger Record",      // 32
    "Alarm Trigger Audio",       // 33
    "Alarm Audio New Path III",  // 34
    "Alarm Enable Button",       // 35
    "Alarm Trigger Quality",     // 36
    "Alarm Trigger Resolution",  // 37
    "Trigger Wav Path",          // 38
    "Trigger Wav Path LOWORD",   // 39
    "Trigger Close Time Hour",   // 40
    "Trigger Close Time Min",    // 41
    "Trigger Close Time date",   // 42
    "Search List HDD",           // 43
    "Search List Type",          // 44
    "Search List Max Number",    // 45
    "Upgrade DVR FW Path",       // 46
    "Alarm auto switch video",   // 47
    "Write CD Close Option",     // 48
};

// Key numbers of the table.
enum Key {
  kImageQuility = 2,
  kServerPort = 3,
  kImageResolution = 4,
  kTurboRepeatStep = 5,
  kUsername = 6,
  kBrightness = 7,
  kContrast = 8,
  kSaturation = 9,
  kRetrAlarmRecord = 11,
  kServerName = 14,
  kSubPortNumber = 15,
  kNetworkFileDirectory = 16,
  kZoomRatio = 18,
  kFrameRate = 19,
  kTargetBitRate = 20,
  kPeakBitRate = 21,
  kControlBitRateType = 22,
  kResolutionType = 23,
  kSelectedChannel = 24,
  kDynamicDownloadOption = 25,
  kWriteCDOption = 26,
  kRecordPath = 27,
  kSnapshotPath = 28,
  kUpgradeFWPath = 29,
  kLastConnectionMAC1 = 30,
  kLastConnectionMAC2 = 31,
  kAlarmTriggerRecord = 32,
  kAlarmEnableButton = 35,
  kAlarmTriggerQuality = 36,
  kAlarmTriggerResolution = 37,
  kTriggerWavPath = 38,
  kTriggerWavPathLoword = 39,
  kTriggerCloseTimeHour = 40,
  kTriggerCloseTimeMin = 41,
  kTriggerCloseTimeDate = 42,
  kSearchListHDD = 43,
  kSearchListType = 44,
  kSearchListMaxNumber = 45,
  kUpgradeDVRFWPath = 46,
  kAlarmAutoSwitchVideo = 47,
  kWriteCDCloseOption = 48,
};

constexpr const char* kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";

bool EndsWithBackslash(const CString& s) { return !s.IsEmpty() && s[s.GetLength() - 1] == '\\'; }

// Reads and writes keys of one settings object and file.
class Profile {
 public:
  Profile(const CSettingINI& s, const CString& file) : s_(s), file_(file) {}

  int Int(int key, int def) const {
    return int(GetPrivateProfileInt(s_.m_strSection, s_.m_strKeyName[key - 1], def, file_));
  }
  CString Text(int key, const char* def) const {
    char buf[256] = {};
    GetPrivateProfileString(s_.m_strSection, s_.m_strKeyName[key - 1], def, buf, sizeof buf, file_);
    return CString(buf);
  }
  void Put(int key, const char* value) const {
    if (!WritePrivateProfileString(s_.m_strSection, s_.m_strKeyName[key - 1], value, file_) &&
        failedErrno_ == -1)
      failedErrno_ = errno;
  }
  // A write failed: errno of the first failure, else -1.
  int FailedErrno() const { return failedErrno_; }
  void PutSigned(int key, long value) const {
    CString v;
    v.Format("%ld", value);
    Put(key, v);
  }
  void PutUnsigned(int key, unsigned long value) const {
    CString v;
    v.Format("%lu", value);
    Put(key, v);
  }

 private:
  const CSettingINI& s_;
  CString file_;
  mutable int failedErrno_ = -1;
};

}  // namespace

CSettingINI::CSettingINI()
    : m_strSection("Tolvane"),
      m_nImageResolution(0),
      m_nBrightness(0),
      m_nContrast(96),
      m_nSaturation(0),
      m_strPassword(kDefaultLoginPassword),
      m_strUsername(kDefaultLoginUser),
      m_strServerName("192.168.1.10"),
      m_wWebPort(80),
      m_szHostName{},
      m_nSubPortNumber(8888),
      m_wZoomRatio(100),
      m_wFrameRate(0),
      m_wTargetBitRate(0),
      m_wPeakBitRate(0),
      m_wControlBitRateType(0),
      m_bResolutionType(0),
      m_bImageQuility(0),
      m_bAlarmAutoSwitchVideo(0),
      m_wSearchListHDD(0),
      m_bSearchListType(0),
      m_wSearchListMaxNumber(0),
      m_bSelectedChannel(0),
      m_wLastConnectionMAC1(0),
      m_wLastConnectionMAC2(0),
      m_bRETRAlarmRecord(0),
      m_bAlarmTriggerRecord(0),
      m_wAlarmEnableButton(0),
      m_nAlarmTriggerQuality(0),
      m_nAlarmTriggerResolution(0),
      m_dwTriggerWavPathLoword(0),
      m_bTriggerCloseTimeHour(0),
      m_bTriggerCloseTimeMin(0),
      m_bTriggerCloseTimeDate(0),
      m_nDynamicDownloadOption(0),
      m_nWriteCDOption(0),
      m_nWriteCDCloseOption(0),
      m_dwAppendPlayer(0) {
  for (int i = 0; i < kKeyCount; ++i) m_strKeyName[i] = kKeyNames[i];
}

int CSettingINI::LoadSetting() {
  // 1. The program folder: the executable's name cut after its last "\".
  char module[257] = {};
  GetModuleFileName(0, module, 256);
  CString exe(module);
  int slash = exe.ReverseFind('\\');
  m_strProgramPath = slash >= 0 ? exe.Left(slash + 1) : CString();
  const Profile p(*this, SettingFileName());

  // 2.
  m_nBrightness = p.Int(kBrightness, m_nBrightness);
  m_nContrast = p.Int(kContrast, m_nContrast);
  m_nSaturation = p.Int(kSaturation, m_nSaturation);
  m_nImageResolution = p.Int(kImageResolution, 1);
  m_strUsername = p.Text(kUsername, m_strUsername);
  m_strServerName = p.Text(kServerName, "192.168.1.10");
  m_wWebPort = WORD(p.Int(kServerPort, m_wWebPort));
  m_nSubPortNumber = p.Int(kSubPortNumber, m_nSubPortNumber);
  m_wZoomRatio = WORD(p.Int(kZoomRatio, 100));
  m_wFrameRate = WORD(p.Int(kFrameRate, 30));
  m_wTargetBitRate = WORD(p.Int(kTargetBitRate, 400));
  m_wPeakBitRate = WORD(p.Int(kPeakBitRate, 450));
  m_wControlBitRateType = WORD(p.Int(kControlBitRateType, 1));
  m_bResolutionType = BYTE(p.Int(kResolutionType, 3));
  m_bImageQuility = BYTE(p.Int(kImageQuility, 0));
  m_bSelectedChannel = BYTE(p.Int(kSelectedChannel, 1));
  m_nDynamicDownloadOption = p.Int(kDynamicDownloadOption, 0);
  m_nWriteCDOption = p.Int(kWriteCDOption, 0);
  m_nWriteCDCloseOption = p.Int(kWriteCDCloseOption, 0);
  m_wLastConnectionMAC1 = WORD(p.Int(kLastConnectionMAC1, 255));
  m_wLastConnectionMAC2 = WORD(p.Int(kLastConnectionMAC2, 255));
  m_bAlarmTriggerRecord = BYTE(p.Int(kAlarmTriggerRecord, 1));
  m_wAlarmEnableButton = WORD(p.Int(kAlarmEnableButton, 3));

  // 3.
  m_bRETRAlarmRecord = 1;
  TurboRepeatStep() = BYTE(p.Int(kTurboRepeatStep, 5));
  m_wSearchListHDD = WORD(p.Int(kSearchListHDD, 0));
  m_bSearchListType = BYTE(p.Int(kSearchListType, 0));
  m_wSearchListMaxNumber = WORD(p.Int(kSearchListMaxNumber, 128));
  m_nAlarmTriggerQuality = p.Int(kAlarmTriggerQuality, 0);
  m_nAlarmTriggerResolution = p.Int(kAlarmTriggerResolution, 1);
  m_dwTriggerWavPathLoword = DWORD(p.Int(kTriggerWavPathLoword, 0));
  m_bTriggerCloseTimeHour = BYTE(p.Int(kTriggerCloseTimeHour, 0));
  m_bTriggerCloseTimeMin = BYTE(p.Int(kTriggerCloseTimeMin, 0));
  m_bTriggerCloseTimeDate = BYTE(p.Int(kTriggerCloseTimeDate, 0));
  m_bAlarmAutoSwitchVideo = BYTE(p.Int(kAlarmAutoSwitchVideo, 0));

  // 4. The Desktop folder from the current user's shell folders. A key that
  // opens without a "Desktop" value is reported the same way: the folder
  // settings that default to it then start empty.
  m_strDesktopPath.Empty();
  HKEY key = 0;
  bool desktopRead = false;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kShellFoldersKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char desktop[261] = {};
    DWORD size = 260, type = 0;
    if (RegQueryValueEx(key, "Desktop", nullptr, &type, reinterpret_cast<BYTE*>(desktop), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ) {
      m_strDesktopPath = desktop;
      desktopRead = true;
    }
    RegCloseKey(key);
  }
  if (!desktopRead) AfxMessageBox(4056);

  // 5.
  SetRecordPath(p.Text(kRecordPath, m_strDesktopPath));
  SetSnapshotPath(p.Text(kSnapshotPath, m_strDesktopPath));
  m_strUpgradeFWPath = p.Text(kUpgradeFWPath, m_strDesktopPath);
  m_strUpgradeDVRFWPath = p.Text(kUpgradeDVRFWPath, m_strDesktopPath);
  m_strNetworkFileDirectory = p.Text(kNetworkFileDirectory, "c:\\");

  // 6.
  if (!EndsWithBackslash(m_strUpgradeFWPath)) m_strUpgradeFWPath += '\\';
  if (EndsWithBackslash(m_strUpgradeDVRFWPath))
    m_strUpgradeDVRFWPath = m_strUpgradeDVRFWPath.Left(m_strUpgradeDVRFWPath.GetLength() - 1);

  // 7.
  CString wav = m_strProgramPath;
  if (!EndsWithBackslash(wav)) wav += '\\';
  wav += "alarm.wav";
  m_strTriggerWavPath = p.Text(kTriggerWavPath, wav);

  // 8.
  if (RecordPath().IsEmpty()) SetRecordPath(m_strDesktopPath);
  if (SnapshotPath().IsEmpty()) SetSnapshotPath(m_strDesktopPath);

  // 9. One level each; an existing folder is fine.
  CreateDirectory(RecordPath(), nullptr);
  CreateDirectory(SnapshotPath(), nullptr);
  return 1;
}

CString CSettingINI::RecordPath() const {
  std::lock_guard<std::mutex> guard(m_PathLock);
  return m_strRecordPath;
}

CString CSettingINI::SnapshotPath() const {
  std::lock_guard<std::mutex> guard(m_PathLock);
  return m_strSnapshotPath;
}

void CSettingINI::SetRecordPath(const CString& folder) {
  std::lock_guard<std::mutex> guard(m_PathLock);
  m_strRecordPath = folder;
}

void CSettingINI::SetSnapshotPath(const CString& folder) {
  std::lock_guard<std::mutex> guard(m_PathLock);
  m_strSnapshotPath = folder;
}

CString CSettingINI::CompleteRecordPath() {
  std::lock_guard<std::mutex> guard(m_PathLock);
  if (!EndsWithBackslash(m_strRecordPath)) m_strRecordPath += '\\';
  return m_strRecordPath;
}

CString CSettingINI::CompleteSnapshotPath() {
  std::lock_guard<std::mutex> guard(m_PathLock);
  if (!EndsWithBackslash(m_strSnapshotPath)) m_strSnapshotPath += '\\';
  return m_strSnapshotPath;
}

int CSettingINI::SaveSetting() {
  const Profile p(*this, SettingFileName());
  p.PutSigned(kBrightness, m_nBrightness);
  p.PutSigned(kContrast, m_nContrast);
  p.PutSigned(kSaturation, m_nSaturation);
  p.PutSigned(kImageResolution, m_nImageResolution);
  p.Put(kUsername, m_strUsername);
  // A device reached by host name keeps its name in the file. Both texts
  // are written by login threads under the session-text lock.
  CString server;
  {
    std::lock_guard<std::mutex> guard(SessionTextLock());
    server = m_szHostName[0] ? CString(m_szHostName) : m_strServerName;
  }
  p.Put(kServerName, server);
  p.PutUnsigned(kServerPort, m_wWebPort);
  p.PutSigned(kSubPortNumber, m_nSubPortNumber);
  p.PutUnsigned(kZoomRatio, m_wZoomRatio);
  p.PutUnsigned(kFrameRate, m_wFrameRate);
  p.PutUnsigned(kTargetBitRate, m_wTargetBitRate);
  p.PutUnsigned(kPeakBitRate, m_wPeakBitRate);
  p.PutUnsigned(kControlBitRateType, m_wControlBitRateType);
  p.PutUnsigned(kResolutionType, m_bResolutionType);
  p.PutUnsigned(kImageQuility, m_bImageQuility);
  p.PutUnsigned(kSelectedChannel, m_bSelectedChannel);
  p.PutSigned(kDynamicDownloadOption, m_nDynamicDownloadOption);
  p.PutSigned(kWriteCDOption, m_nWriteCDOption);
  p.PutSigned(kWriteCDCloseOption, m_nWriteCDCloseOption);
  p.PutUnsigned(kLastConnectionMAC1, m_wLastConnectionMAC1);
  p.PutUnsigned(kLastConnectionMAC2, m_wLastConnectionMAC2);
  p.PutUnsigned(kAlarmTriggerRecord, m_bAlarmTriggerRecord);
  p.PutUnsigned(kRetrAlarmRecord, m_bRETRAlarmRecord);
  p.PutUnsigned(kAlarmEnableButton, m_wAlarmEnableButton);
  p.PutUnsigned(kTurboRepeatStep, TurboRepeatStep());
  p.PutSigned(kAlarmTriggerQuality, m_nAlarmTriggerQuality);
  p.PutSigned(kAlarmTriggerResolution, m_nAlarmTriggerResolution);
  p.PutUnsigned(kTriggerWavPathLoword, m_dwTriggerWavPathLoword);
  p.PutUnsigned(kTriggerCloseTimeHour, m_bTriggerCloseTimeHour);
  p.PutUnsigned(kTriggerCloseTimeMin, m_bTriggerCloseTimeMin);
  p.PutUnsigned(kTriggerCloseTimeDate, m_bTriggerCloseTimeDate);
  p.PutUnsigned(kAlarmAutoSwitchVideo, m_bAlarmAutoSwitchVideo);
  p.PutUnsigned(kSearchListHDD, m_wSearchListHDD);
  p.PutUnsigned(kSearchListType, m_bSearchListType);
  p.PutUnsigned(kSearchListMaxNumber, m_wSearchListMaxNumber);
  p.Put(kRecordPath, RecordPath());
  p.Put(kSnapshotPath, SnapshotPath());
  p.Put(kUpgradeFWPath, m_strUpgradeFWPath);
  p.Put(kUpgradeDVRFWPath, m_strUpgradeDVRFWPath);
  p.Put(kTriggerWavPath, m_strTriggerWavPath);
  p.Put(kNetworkFileDirectory, m_strNetworkFileDirectory);
  if (p.FailedErrno() != -1) {
    // Nothing else tells the operator that the settings were lost.
    const int error = p.FailedErrno();
    std::fprintf(stderr, "settings: \"%s\" could not be saved (%s)\n",
                 w32::fs::ResolvePath(SettingFileName().GetString()).c_str(),
                 error ? std::strerror(error) : "write refused");
    return 0;
  }
  return 1;
}
