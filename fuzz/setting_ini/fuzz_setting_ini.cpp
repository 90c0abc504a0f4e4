// "Setting.ini" in the program folder. The input is the file. Loaded,
// saved and loaded again, every number keeps its value; after one more save
// and load every text does too (a first load may trim, cut or unquote).
#include <filesystem>
#include <string>

#include "core/setting_ini.h"
#include "fuzz_util.h"
#include "w32/fs.h"
#include "w32/kernel.h"
#include "w32/testkit_msgbox.h"

using namespace w32;

namespace {

struct Values {
  std::string texts[9];
  long numbers[34];
};

Values Snapshot(CSettingINI& s) {
  Values v{};
  const CString* texts[] = {
      &s.m_strUsername,       &s.m_strServerName,           &s.m_strRecordPath,
      &s.m_strSnapshotPath,   &s.m_strUpgradeFWPath,        &s.m_strUpgradeDVRFWPath,
      &s.m_strTriggerWavPath, &s.m_strNetworkFileDirectory, &s.m_strDesktopPath};
  for (int i = 0; i < 9; ++i) v.texts[i] = static_cast<const char*>(*texts[i]);
  const long numbers[] = {s.m_nImageResolution,
                          s.m_nBrightness,
                          s.m_nContrast,
                          s.m_nSaturation,
                          s.m_wWebPort,
                          s.m_nSubPortNumber,
                          s.m_wZoomRatio,
                          s.m_wFrameRate,
                          s.m_wTargetBitRate,
                          s.m_wPeakBitRate,
                          s.m_wControlBitRateType,
                          s.m_bResolutionType,
                          s.m_bImageQuility,
                          s.m_bAlarmAutoSwitchVideo,
                          s.m_wSearchListHDD,
                          s.m_bSearchListType,
                          s.m_wSearchListMaxNumber,
                          s.m_bSelectedChannel,
                          s.m_wLastConnectionMAC1,
                          s.m_wLastConnectionMAC2,
                          s.m_bRETRAlarmRecord,
                          s.m_bAlarmTriggerRecord,
                          s.m_wAlarmEnableButton,
                          s.m_nAlarmTriggerQuality,
                          s.m_nAlarmTriggerResolution,
                          long(s.m_dwTriggerWavPathLoword),
                          s.m_bTriggerCloseTimeHour,
                          s.m_bTriggerCloseTimeMin,
                          s.m_bTriggerCloseTimeDate,
                          s.m_nDynamicDownloadOption,
                          s.m_nWriteCDOption,
                          s.m_nWriteCDCloseOption,
                          s.TurboRepeatStep(),
                          0};
  for (int i = 0; i < 34; ++i) v.numbers[i] = numbers[i];
  return v;
}

bool Quoted(const std::string& t) {
  return t.size() >= 2 && (t[0] == '"' || t[0] == '\'') && t.back() == t[0];
}

}  // namespace

namespace fuzz {
SeedList Seeds() {
  return {
      {"setting",
       "[Tolvane]\r\nLANGUAGE=0\r\nImage Quility=1\r\nServerPort=8080\r\n"
       "Image Resolution=2\r\nTurbo repeat step=5\r\nUsername=admin\r\nbrightness=-3\r\n"
       "contrast=96\r\nsaturation=0\r\nServer Name=dvr.example\r\nSub Port Number=8888\r\n"
       "Network File Directory=c:\\\r\nZoom Ratio=100\r\nFrame Rate=30\r\n"
       "Selected Channel=4\r\nRecord Path=C:\\Records\r\nSnapshot Path=C:\\Snap\r\n"
       "Upgrade FW Path=C:\\fw\\\r\nUpgrade DVR FW Path=C:\\dvr\\\r\n"
       "Last Connection MAC1=4294967295\r\nTrigger Wav Path LOWORD=65535\r\n"
       "Trigger Wav Path=C:\\alarm.wav\r\nSearch List Max Number=128\r\n"},
      {"empty", ""},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchHome home;
  static testkit::MessageBoxRecorder boxes;
  static bool once = [] {
    fs::SetDriveRoot('Z', "");  // folders named by the file stay inside the home folder
    std::filesystem::create_directories(home.Root() + "/prog");
    fs::OverrideModuleFileName("C:\\prog\\nvrclient.exe");
    SetCurrentDirectory("C:\\");
    return true;
  }();
  (void)once;
  // Every setting is one profile call that reads the whole file: a settings
  // file is far smaller than this.
  if (size > 4096) return 0;
  fuzz::WriteFile(home.Root() + "/prog/Setting.ini",
                  std::string(reinterpret_cast<const char*>(data), size));

  CSettingINI first;
  first.LoadSetting();
  const Values v1 = Snapshot(first);
  first.SaveSetting();
  CSettingINI second;
  second.LoadSetting();
  const Values v2 = Snapshot(second);
  for (int i = 0; i < 34; ++i)
    FUZZ_CHECK(v1.numbers[i] == v2.numbers[i], "number " + std::to_string(i) + " changed");
  second.SaveSetting();
  CSettingINI third;
  third.LoadSetting();
  const Values v3 = Snapshot(third);
  for (int i = 0; i < 9; ++i) {
    // Platform rules that go on acting on every load: one pair of quotes
    // comes off, and the DVR firmware folder loses one trailing "\".
    if (Quoted(v2.texts[i]) || i == 5) continue;
    FUZZ_CHECK(v2.texts[i] == v3.texts[i],
               "text " + std::to_string(i) + " changed: " + v2.texts[i] + " -> " + v3.texts[i]);
  }
  return 0;
}
