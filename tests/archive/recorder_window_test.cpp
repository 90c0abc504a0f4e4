// The local recorders as the program runs them: the real main window
// against the emulated device, its RECORD and SNAPSHOT buttons clicked
// through the test kit, alarms started by the stream's frame headers on the
// receive thread, new folders applied through the settings sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../liveview/main_window_fixture.h"
#include "archive/recorder_resources.h"
#include "config/system_sheet.h"
#include "core/utilities.h"
#include "w32/clock.h"
#include "w32/fs.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_media.h"

using liveview_test::Eventually;

namespace {

// The files of a folder whose names start with `prefix` and end with `extension`.
std::vector<std::string> FilesIn(const char* folder, const std::string& prefix,
                                 const std::string& extension = ".qmk") {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(w32::fs::ResolvePath(folder))) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && e.path().extension() == extension)
      names.push_back(e.path().string());
  }
  return names;
}

class RecorderWindowTest : public liveview_test::MainWindowTest {
 protected:
  // The main window of a 652M streaming at `fps`, "Record Path" C:\rec
  // and "Snapshot Path" C:\snap on a drive of the test's own.
  void StartWindow(emu::DeviceConfig cfg) {
    for (const char* folder : {"C:\\rec", "C:\\rec2", "C:\\snap", "C:\\snap2"})
      std::filesystem::create_directories(w32::fs::ResolvePath(folder));
    cfg.model = "652M";
    liveview_test::Options o;
    o.beforeWindow = [this](emu::Device&) {
      // The alarm sound beside the test program, as beside the client.
      app_.C_SettingINI.m_strTriggerWavPath =
          w32::fs::ToWindowsPath(
              (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "alarm.wav")
                  .string())
              .c_str();
      app_.C_SettingINI.m_strRecordPath = "C:\\rec";
      app_.C_SettingINI.m_strSnapshotPath = "C:\\snap";
      app_.C_SettingINI.m_bAlarmTriggerRecord = 1;
    };
    Start(cfg, o);
    ASSERT_TRUE(Eventually([&] { return app_.f_VideoActive != 0; }));
  }
  void TearDown() override {
    w32::clock::UseReal();  // the stop steps wait real milliseconds
    MainWindowTest::TearDown();
  }
  // The record button's image as the window last set it, 0 idle and 1
  // recording: its tooltip is asked of the window's thread, which sets it
  // right after the image; -1 when the two do not agree.
  int RecordImage() {
    CVtxButton* button = nullptr;
    for (CVtxButton& b : dlg_->m_GroupButtons)
      if (b.m_hWnd && b.GetDlgCtrlID() == IDC_RECORD) button = &b;
    if (!button || !dlg_->m_pToolTip) return -1;
    char tip[80] = {}, idle[50] = {}, recording[50] = {};
    w32::TOOLINFOA ti{};
    ti.hwnd = hwnd_;
    ti.uFlags = w32::TTF_IDISHWND;
    ti.uId = w32::UINT_PTR(button->m_hWnd);
    ti.lpszText = tip;
    w32::SendMessage(dlg_->m_pToolTip->m_hWnd, w32::TTM_GETTEXTA, sizeof tip, w32::LPARAM(&ti));
    LoadToggleCaptions(IDC_RECORD, idle, recording);
    const int image = button->m_wImageIndex;
    const int shown = std::string(tip) == idle ? 0 : std::string(tip) == recording ? 1 : -1;
    return shown == image ? image : -1;
  }

  w32::testkit::TempDrive drive_;
  w32::testkit::AudioCapture sound_;
};

}  // namespace

// A manual recording stopped by a full disk says so in the status bar and
// puts the record button back to idle; the next click starts a new file.
TEST_F(RecorderWindowTest, ARecordingStoppedByAFullDiskShowsIdleAndTheNextClickStarts) {
  // The frame rate's status text stays put: it is renewed only as the
  // layer's clock moves.
  w32::clock::UseManual();
  emu::DeviceConfig cfg;
  cfg.fps = 15;
  StartWindow(cfg);
  Click(IDC_RECORD);
  ASSERT_EQ(RecordImage(), 1);
  ASSERT_TRUE(app_.C_UserRecord.RecordFileOpen());
  ASSERT_TRUE(device_->WaitForFrames(device_->FramesSent() + 5, std::chrono::seconds(20)));
  {
    w32::testkit::DiskFull full(0);
    ASSERT_TRUE(Eventually([&] { return !app_.C_UserRecord.RecordFileOpen(); }));
    ASSERT_TRUE(desktop_->WaitIdle());
    ASSERT_TRUE(Eventually([&] { return RecordImage() == 0; }));
    EXPECT_EQ(std::string(dlg_->StatusText()), "Write record file is failed.Recording is stopped");
  }
  ASSERT_EQ(FilesIn("C:\\rec", "USER_MJPEG_").size(), 1u);
  // Idle: the next click starts a recording in a new file.
  ClickOffCentre(IDC_RECORD);
  EXPECT_EQ(RecordImage(), 1);
  EXPECT_TRUE(app_.C_UserRecord.RecordFileOpen());
  EXPECT_EQ(FilesIn("C:\\rec", "USER_MJPEG_").size(), 2u);
  Click(IDC_RECORD);
  EXPECT_EQ(RecordImage(), 0);
  EXPECT_TRUE(boxes_.Texts().empty());
}

// "Record Path" and "Snapshot Path" are read and completed by the window's
// thread (RECORD, the settings sheet, APPLY), the receive thread (alarm
// starts) and the drawing thread (snapshots) at once.
TEST_F(RecorderWindowTest, RecordSnapshotAndApplyWhileAlarmsStartAndFramesArrive) {
  emu::DeviceConfig cfg;
  cfg.fps = 30;
  // An alarm of four frames in every ten, for the whole run.
  for (int at = 10; at < 3000; at += 10)
    cfg.faults.push_back(
        emu::ParseFault("event mode=alarm bits=0x1 frames=4 at=" + std::to_string(at)));
  StartWindow(cfg);
  bool offCentre = false;
  auto press = [&](int id) {
    if (offCentre)
      ClickOffCentre(id);
    else
      Click(id);
    offCentre = !offCentre;
  };
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    press(IDC_RECORD);
    press(IDC_SNAPSHOT);
    // New folders through the settings sheet while the threads run on.
    press(IDC_SYSTEM_CONFIG);
    const w32::HWND sheet = desktop_->WaitFor("#32770", "System setting");
    ASSERT_NE(sheet, 0u);
    w32::SetWindowPos(sheet, 0, 600, 500, 0, 0, w32::SWP_NOSIZE | w32::SWP_NOZORDER);
    ASSERT_TRUE(desktop_->WaitIdle());
    const bool odd = round % 2 != 0;
    MySystemDialog* s = app_.p_SystemSheet;
    ASSERT_NE(s, nullptr);
    s->m_RecordPage.m_strRecordPath = odd ? "C:\\rec" : "C:\\rec2";
    s->m_RecordPage.m_strSnapshotPath = odd ? "C:\\snap" : "C:\\snap2";
    desktop_->Click(w32::GetDlgItem(sheet, MySystemDialog::kApplyId));
    ASSERT_TRUE(desktop_->WaitIdle());
    ASSERT_TRUE(Eventually([&] { return desktop_->Find("#32770", "System setting") == 0; }));
    press(IDC_SNAPSHOT);
    press(IDC_RECORD);
    ASSERT_TRUE(device_->WaitForFrames(device_->FramesSent() + 15, std::chrono::seconds(60)));
  }
  // A last recording: the folder the sheet applied is completed with its
  // backslash as the recording starts.
  press(IDC_RECORD);
  const std::string path = std::string(app_.C_SettingINI.RecordPath());
  EXPECT_TRUE(path == "C:\\rec\\" || path == "C:\\rec2\\") << path;
  press(IDC_RECORD);
  ASSERT_TRUE(Eventually([&] { return !app_.C_UserRecord.RecordFileOpen(); }));
  // Every alarm and every manual recording went into one of the two folders,
  // the setting completed with its backslash.
  std::size_t alarms = 0, manual = 0, snapshots = 0;
  for (const char* folder : {"C:\\rec", "C:\\rec2"}) {
    alarms += FilesIn(folder, "ALARM_MJPEG_").size();
    manual += FilesIn(folder, "USER_MJPEG_").size();
  }
  for (const char* folder : {"C:\\snap", "C:\\snap2"})
    snapshots += FilesIn(folder, "", ".jpg").size();
  EXPECT_GT(alarms, 0u);
  EXPECT_EQ(manual, 7u);
  EXPECT_GT(snapshots, 0u);
  for (const auto& t : boxes_.Texts()) ADD_FAILURE() << t;
}
