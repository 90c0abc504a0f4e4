#include "liveview/ctrl_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/app_state.h"
#include "resources/strings.h"
#include "w32/fs.h"
#include "w32/testkit_msgbox.h"

namespace fs = std::filesystem;

namespace {

// A program folder of its own with a key file written by the test.
class CtrlFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("nvr_ctrl_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    w32::fs::OverrideModuleFileName(w32::fs::ToWindowsPath((dir_ / "nvr.exe").string()));
    g_lpApp = &app_;
    RegisterSystemStrings();
  }
  void TearDown() override {
    FreeCtrlFile();
    g_lpApp = nullptr;
    w32::fs::OverrideModuleFileName("");
    fs::remove_all(dir_);
  }
  void Write(const std::string& text) {
    std::ofstream(dir_ / "CtrlFile.ini", std::ios::binary) << text;
  }
  const DeviceKeyRecord& Record(int i) { return app_.p_CtrlRecords[i]; }

  fs::path dir_;
  CAppState app_;
  w32::testkit::MessageBoxRecorder boxes_;
};

TEST_F(CtrlFileTest, MissingOrUnreadableFileFailsWithMessage) {
  EXPECT_EQ(LoadCtrlFile(), 0);
  // A folder of that name opens but cannot be read.
  fs::create_directory(dir_ / "CtrlFile.ini");
  EXPECT_EQ(LoadCtrlFile(), 0);
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>(2, "Open device control file is failed")));
  EXPECT_EQ(app_.p_CtrlRecords, nullptr);
  EXPECT_EQ(app_.dw_CtrlRecordCount, 0u);
}

TEST_F(CtrlFileTest, ParsesRecordsPlaceholdersAndLinks) {
  // Lower case, tabs and CR make no difference; the first of two equal names is linked.
  Write(
      "; comment\r\n"
      "[Device Number]\r\n3\r\n\r\n"
      "[device name]\r\nzmx 410 dvr\r\n"
      "[Parameter]\r\n%3 = 0x2a\r\n"
      "[Power]\r\n0x05\t0xFF    0xc0    0x%d    0x57    0x7F\r\n"
      "[CH1]\r\n0X05 0XFF 0XC0 0X%D 0X31 0X7F\r\n"
      "[SEQUENCE]\r\n0x02 0x%6 0x10\r\n"
      "[DISPLAY]\r\n7\r\n"
      "[Device Name]\r\nPTZ PELCO D\r\n"
      "[LOCK]\r\n0x07 0xFF 0x%D 0x00 0x4B 0x00 0x00 0x%6\r\n"
      "[Device Name]\r\nZMX 410 DVR\r\n"
      "[EOF]\r\nEnd\r\n");
  ASSERT_EQ(LoadCtrlFile(), 1);
  EXPECT_EQ(boxes_.Count(), 0u);
  ASSERT_EQ(app_.dw_CtrlRecordCount, 3u);
  const DeviceKeyRecord& zmx = Record(0);
  EXPECT_STREQ(zmx.szName, "ZMX 410 DVR");
  EXPECT_EQ(zmx.bParameter[3], 0x2A);
  EXPECT_EQ(zmx.bDisplay, 7);
  ASSERT_EQ(zmx.Power.bCount, 5);
  EXPECT_EQ(zmx.Power.Placeholders.to_ulong(), 1u << 2);
  const w32::BYTE power[] = {0xFF, 0xC0, 13, 0x57, 0x7F};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(zmx.Power.pCodes[i], power[i]) << i;
  // The same line in upper case loads the same.
  ASSERT_EQ(zmx.Key[0].bCount, 5);
  EXPECT_EQ(zmx.Key[0].Placeholders.to_ulong(), 1u << 2);
  EXPECT_EQ(zmx.Key[0].pCodes[3], 0x31);
  EXPECT_EQ(zmx.Key[66].bCount, 2);  // "[SEQUENCE]" is slot 66
  EXPECT_EQ(zmx.Key[66].pCodes[0], 6);
  EXPECT_EQ(zmx.Key[0].owner, &zmx);
  EXPECT_EQ(Record(1).Key[46 - 2].Placeholders.to_ulong(), (1u << 1) | (1u << 6));

  LinkCtrlFileProtocols();
  EXPECT_EQ(GetDeviceKeyRecord(19), &Record(0));
  EXPECT_EQ(GetDeviceKeyRecord(25), &Record(1));
  EXPECT_EQ(GetDeviceKeyRecord(2), nullptr);
  EXPECT_EQ(GetDeviceKeyRecord(200), nullptr);
}

TEST_F(CtrlFileTest, MalformedLinesStayInsideTheRecords) {
  Write(
      "[CH1]\r\n0x01 0x55\r\n"  // before any record
      "[Device Number]\r\n1\r\n"
      "[Channel]\r\n0x01 0x31\r\n"  // unknown section
      "[Device Name]\r\n" +
      std::string(200, 'N') +
      "\r\n"
      "[CH2]\r\n0x04 0x01 0x02\r\n"   // fewer items than its count
      "[CH3]\r\nno items at all\r\n"  // no X: key stays undefined
      "[Parameter]\r\n%Q = 0x10\r\n"  // not a digit: ignored
      "[Device Name]\r\nONE TOO MANY\r\n"
      "[CH1]\r\n0x01 0x99\r\n"  // beyond the announced records
      "[EOF]\r\n");             // ends without "END"
  EXPECT_EQ(LoadCtrlFile(), 1);
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"Web Server don't support this command!",
                                                      "Please input server command!"}));
  ASSERT_EQ(app_.dw_CtrlRecordCount, 1u);
  EXPECT_EQ(std::string(Record(0).szName), std::string(79, 'N'));
  ASSERT_EQ(Record(0).Key[1].bCount, 4);
  EXPECT_EQ(Record(0).Key[1].pCodes[1], 2);
  EXPECT_EQ(Record(0).Key[1].pCodes[2], 0);
  EXPECT_EQ(Record(0).Key[0].bCount, 0);
  EXPECT_EQ(Record(0).Key[2].bCount, 0);
}

// A damaged file (random bytes, lines of every kind of damage) shows each
// complaint once per load, for its first bad line, however many follow; the
// next load complains again.
TEST_F(CtrlFileTest, ADamagedFileComplainsOncePerLoad) {
  std::string text = "[Device Number]\n1\n[Device Name]\nZMX 410 DVR\n";
  for (int i = 0; i < 40; ++i) text += "[CH1]\n0x09 0x01\n";  // fewer codes than the count
  text += "[Channel]\n";  // a header of an older layout: its lines are unsupported
  std::uint32_t seed = 12345;
  for (int i = 0; i < 34 * 1024; ++i) {
    seed = seed * 1103515245u + 12345u;
    const char c = static_cast<char>(seed >> 16);
    text += c == '[' || c == ';' ? 'q' : c;  // bytes without headers or comments
    if (i % 200 == 199) text += '\n';
  }
  Write(text);
  for (int load = 1; load <= 2; ++load) {
    EXPECT_EQ(LoadCtrlFile(), 1);
    EXPECT_EQ(boxes_.Count(), 2u * load);
  }
  EXPECT_EQ(boxes_.Texts(),
            (std::vector<std::string>{
                "Please input server command!", "Web Server don't support this command!",
                "Please input server command!", "Web Server don't support this command!"}));
}

TEST_F(CtrlFileTest, StateGoingAwayLeavesNoLinkIntoItsRecords) {
  Write("[DEVICE NUMBER]\n1\n[DEVICE NAME]\nPTZ\n[EOF]\nEND\n");
  auto other = std::make_unique<CAppState>();
  g_lpApp = other.get();
  ASSERT_EQ(LoadCtrlFile(), 1);
  LinkCtrlFileProtocols();
  ASSERT_EQ(GetDeviceKeyRecord(8), &other->p_CtrlRecords[0]);
  g_lpApp = &app_;
  other.reset();
  EXPECT_EQ(GetDeviceKeyRecord(8), nullptr);
}

TEST_F(CtrlFileTest, ShippedKeyFileLinksEveryNamedType) {
  // The build puts the shipped file beside this program, as beside the client.
  w32::fs::OverrideModuleFileName("");
  ASSERT_EQ(LoadCtrlFile(), 1);
  EXPECT_EQ(boxes_.Count(), 0u);
  LinkCtrlFileProtocols();
  for (int t = 0; t < DEVICE_TYPE_COUNT; ++t) {
    EXPECT_NE(GetDeviceKeyRecord(static_cast<w32::BYTE>(t)), nullptr) << g_DeviceTypeNames[t];
  }
  const DeviceKeyRecord* zmx = GetDeviceKeyRecord(19);
  ASSERT_EQ(zmx->Power.bCount, 5);
  EXPECT_EQ(zmx->Power.pCodes[3], 0x57);
}

}  // namespace
