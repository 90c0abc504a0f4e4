// "Setting.ini": defaults, range rules, folders, the Desktop folder, the save.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/setting_ini.h"
#include "resources/strings.h"
#include "w32/cfg.h"
#include "w32/fs.h"
#include "w32/testkit_cfg.h"
#include "w32/testkit_msgbox.h"

namespace {

// The home folder is C:, the program lives in C:\Program.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    std::filesystem::create_directories(home_.Root() + "/Program");
    w32::fs::OverrideModuleFileName("C:\\Program\\client.exe");
  }
  void TearDown() override { w32::fs::OverrideModuleFileName(""); }
  void WriteIni(const std::string& content) const {
    std::ofstream(home_.Root() + "/Program/Setting.ini", std::ios::binary) << content;
  }
  std::string ReadIni() const {
    std::ifstream in(home_.Root() + "/Program/Setting.ini", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  w32::testkit::TempHome home_;
  w32::testkit::MessageBoxRecorder boxes_;
};

TEST_F(Settings, DefaultsWithoutAFile) {
  CSettingINI s;
  EXPECT_EQ(s.LoadSetting(), 1);
  EXPECT_EQ(boxes_.Count(), 0u);
  EXPECT_EQ(s.m_strProgramPath, "C:\\Program\\");
  EXPECT_EQ(s.m_strDesktopPath, "C:\\Desktop");
  EXPECT_EQ(s.m_nImageResolution, 1);
  EXPECT_EQ(s.m_nContrast, 96);
  EXPECT_EQ(s.m_wWebPort, 80);
  EXPECT_EQ(s.m_nSubPortNumber, 8888);
  EXPECT_EQ(s.m_bSelectedChannel, 1);
  EXPECT_EQ(s.m_wSearchListMaxNumber, 128);
  EXPECT_EQ(s.m_wLastConnectionMAC1, 255);
  EXPECT_EQ(s.m_wLastConnectionMAC2, 255);
  EXPECT_EQ(s.m_wFrameRate, 30);
  EXPECT_EQ(s.m_wTargetBitRate, 400);
  EXPECT_EQ(s.m_wPeakBitRate, 450);
  EXPECT_EQ(s.m_bResolutionType, 3);
  EXPECT_EQ(s.m_wAlarmEnableButton, 3);
  EXPECT_EQ(s.m_bRETRAlarmRecord, 1);
  EXPECT_EQ(s.TurboRepeatStep(), 5);
  EXPECT_EQ(s.m_strServerName, "192.168.1.10");
  EXPECT_EQ(s.m_strUsername, "admin");
  EXPECT_EQ(s.m_strPassword, "pelso");
  EXPECT_EQ(s.m_strNetworkFileDirectory, "c:\\");
  EXPECT_EQ(s.m_strRecordPath, "C:\\Desktop");
  EXPECT_EQ(s.m_strSnapshotPath, "C:\\Desktop");
  EXPECT_EQ(s.m_strUpgradeFWPath, "C:\\Desktop\\");
  EXPECT_EQ(s.m_strUpgradeDVRFWPath, "C:\\Desktop");
  EXPECT_EQ(s.m_strTriggerWavPath, "C:\\Program\\alarm.wav");
  EXPECT_TRUE(std::filesystem::is_directory(home_.Root() + "/Desktop"));  // record folder made
  EXPECT_FALSE(std::filesystem::exists(home_.Root() + "/Program/Setting.ini"));
}

TEST_F(Settings, ValuesAreCutToTheirMembersAndFoldersFixed) {
  WriteIni(
      "[tolvane]\r\n"
      "Selected Channel=300\r\n"
      "ServerPort=65617\r\n"
      "contrast=-7\r\n"
      "Trigger Wav Path LOWORD=-1\r\n"
      "RETR Alarm Record=0\r\n"
      "Turbo repeat step=9\r\n"
      "Upgrade FW Path=D:\\fw\r\n"
      "Upgrade DVR FW Path=D:\\dvrfw\\\r\n"
      "Record Path=\r\n"
      "Snapshot Path=C:\\Shots\r\n"
      "Server Name=dvr.local\r\n");
  CSettingINI s;
  w32::BYTE shared = 0;
  s.AttachTurboRepeatStep(&shared);
  s.LoadSetting();
  EXPECT_EQ(s.m_bSelectedChannel, 44);  // 300 cut to 8 bits
  EXPECT_EQ(s.m_wWebPort, 81);          // 65617 cut to 16 bits
  EXPECT_EQ(s.m_nContrast, -7);
  EXPECT_EQ(s.m_dwTriggerWavPathLoword, 0xFFFFFFFFu);
  EXPECT_EQ(s.m_bRETRAlarmRecord, 1);  // always 1
  EXPECT_EQ(shared, 9);                // into the shared state's member
  EXPECT_EQ(s.m_strUpgradeFWPath, "D:\\fw\\");
  EXPECT_EQ(s.m_strUpgradeDVRFWPath, "D:\\dvrfw");
  EXPECT_EQ(s.m_strRecordPath, "C:\\Desktop");  // empty: the Desktop folder
  EXPECT_EQ(s.m_strSnapshotPath, "C:\\Shots");
  EXPECT_TRUE(std::filesystem::is_directory(home_.Root() + "/Shots"));
  EXPECT_EQ(s.m_strServerName, "dvr.local");
}

TEST_F(Settings, SaveWritesEveryKeyInOrderAndKeepsUnknownLines) {
  WriteIni(
      "[Tolvane]\r\n"
      "LANGUAGE=1\r\n"
      "AvSwitch Option=2\r\n"
      "Enable_ALARM=3\r\n"
      "ALARM_DURATION=4\r\n"
      "Alarm Trigger Audio=5\r\n"
      "Alarm Audio New Path III=C:\\a.wav\r\n"
      "RETR Alarm Record=0\r\n");
  CSettingINI s;
  s.LoadSetting();
  s.m_strServerName = "10.0.0.2";
  std::strcpy(s.m_szHostName, "dvr.example");  // reached by host name
  s.m_bSelectedChannel = 4;
  s.m_nBrightness = -3;
  EXPECT_EQ(s.SaveSetting(), 1);
  EXPECT_EQ(ReadIni(),
            "[Tolvane]\r\n"
            "LANGUAGE=1\r\n"
            "AvSwitch Option=2\r\n"
            "Enable_ALARM=3\r\n"
            "ALARM_DURATION=4\r\n"
            "Alarm Trigger Audio=5\r\n"
            "Alarm Audio New Path III=C:\\a.wav\r\n"
            "RETR Alarm Record=1\r\n"
            "brightness=-3\r\n"
            "contrast=96\r\n"
            "saturation=0\r\n"
            "Image Resolution=1\r\n"
            "Username=admin\r\n"
            "Server Name=dvr.example\r\n"
            "ServerPort=80\r\n"
            "Sub Port Number=8888\r\n"
            "Zoom Ratio=100\r\n"
            "Frame Rate=30\r\n"
            "Target Bit Rate=400\r\n"
            "Peak Bit Rate=450\r\n"
            "Control Bit Rate Type=1\r\n"
            "Resolution Type=3\r\n"
            "Image Quility=0\r\n"
            "Selected Channel=4\r\n"
            "Dynamic Download Option=0\r\n"
            "Write CD Option=0\r\n"
            "Write CD Close Option=0\r\n"
            "Last Connection MAC1=255\r\n"
            "Last Connection MAC2=255\r\n"
            "Alarm Trigger Record=1\r\n"
            "Alarm Enable Button=3\r\n"
            "Turbo repeat step=5\r\n"
            "Alarm Trigger Quality=0\r\n"
            "Alarm Trigger Resolution=1\r\n"
            "Trigger Wav Path LOWORD=0\r\n"
            "Trigger Close Time Hour=0\r\n"
            "Trigger Close Time Min=0\r\n"
            "Trigger Close Time date=0\r\n"
            "Alarm auto switch video=0\r\n"
            "Search List HDD=0\r\n"
            "Search List Type=0\r\n"
            "Search List Max Number=128\r\n"
            "Record Path=C:\\Desktop\r\n"
            "Snapshot Path=C:\\Desktop\r\n"
            "Upgrade FW Path=C:\\Desktop\\\r\n"
            "Upgrade DVR FW Path=C:\\Desktop\r\n"
            "Trigger Wav Path=C:\\Program\\alarm.wav\r\n"
            "Network File Directory=c:\\\r\n");

  // Without a host-name copy the address is saved, and a load gives it back.
  CSettingINI again;
  again.LoadSetting();
  EXPECT_EQ(again.m_strServerName, "dvr.example");
  again.m_strServerName = "10.0.0.3";
  again.SaveSetting();
  CSettingINI third;
  third.LoadSetting();
  EXPECT_EQ(third.m_strServerName, "10.0.0.3");
  EXPECT_EQ(third.m_bSelectedChannel, 4);
}

TEST_F(Settings, UnreadableDesktopIsReported) {
  home_.LoseHome();
  CSettingINI s;
  EXPECT_EQ(s.LoadSetting(), 1);
  ASSERT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(boxes_.At(0).text, "Read DeskTop Path Error!!");
  EXPECT_EQ(s.m_strDesktopPath, "");
  EXPECT_EQ(s.m_strRecordPath, "");
  EXPECT_EQ(s.m_strSnapshotPath, "");
  EXPECT_EQ(s.m_strUpgradeFWPath, "\\");
  EXPECT_EQ(s.m_strUpgradeDVRFWPath, "");
}

TEST_F(Settings, DesktopValueOfTheShellFoldersKey) {
  // The registry lives outside the home folder so that the home can be lost
  // while the stored key stays readable.
  ::setenv("XDG_CONFIG_HOME", (home_.Root() + "/cfg").c_str(), 1);
  const char shellFolders[] =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  w32::HKEY key = 0;
  ASSERT_EQ(w32::RegCreateKeyEx(w32::HKEY_CURRENT_USER, shellFolders, 0, nullptr, 0,
                                w32::KEY_ALL_ACCESS, nullptr, &key, nullptr),
            w32::LONG(w32::ERROR_SUCCESS));
  const char personal[] = "C:\\Docs";
  ASSERT_EQ(w32::RegSetValueEx(key, "Personal", 0, w32::REG_SZ,
                               reinterpret_cast<const w32::BYTE*>(personal), sizeof personal),
            w32::LONG(w32::ERROR_SUCCESS));

  // The key opens but holds no "Desktop" value once the home folder is gone:
  // reported like a key that cannot be opened.
  home_.LoseHome();
  {
    CSettingINI s;
    s.LoadSetting();
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.At(0).text, "Read DeskTop Path Error!!");
    EXPECT_EQ(s.m_strDesktopPath, "");
    EXPECT_EQ(s.m_strUpgradeFWPath, "\\");
  }

  // A stored "Desktop" value is the Desktop folder.
  const char desktop[] = "C:\\Bureau";
  ASSERT_EQ(w32::RegSetValueEx(key, "Desktop", 0, w32::REG_SZ,
                               reinterpret_cast<const w32::BYTE*>(desktop), sizeof desktop),
            w32::LONG(w32::ERROR_SUCCESS));
  w32::RegCloseKey(key);
  CSettingINI s;
  s.LoadSetting();
  EXPECT_EQ(boxes_.Count(), 1u);  // no further message
  EXPECT_EQ(s.m_strDesktopPath, "C:\\Bureau");
  EXPECT_EQ(s.m_strRecordPath, "C:\\Bureau");
  EXPECT_EQ(s.m_strUpgradeFWPath, "C:\\Bureau\\");
}

}  // namespace
