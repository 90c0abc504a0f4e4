// The local recorders as the program runs them: the real main window
// against the emulated device, its RECORD and SNAPSHOT buttons clicked
// through the test kit, alarms started by the stream's frame headers on the
// receive thread, new folders applied through the settings sheet.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../liveview/main_window_fixture.h"
#include "archive/alarm_record.h"
#include "archive/recorder_resources.h"
#include "archive/system_config.h"
#include "archive_test_util.h"
#include "config/system_sheet.h"
#include "core/utilities.h"
#include "recording_reader.h"
#include "w32/clock.h"
#include "w32/controls.h"
#include "w32/fs.h"
#include "w32/kernel.h"
#include "w32/msgbox.h"
#include "w32/presenter.h"
#include "w32/session_end.h"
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

// How the session ends: by the end of the session (a signal, the window
// manager's close, the display gone), which ends the process from the
// window, or by the title bar's close key, which closes the window in order
// and saves "Setting.ini", after which the program tears down what is left.
enum class SessionEnd { kSigterm, kWindowManagersClose, kDisplayLost, kCloseKey };

class RecorderWindowTest : public liveview_test::MainWindowTest {
 protected:
  // The main window of a 652M streaming at `fps`, "Record Path" C:\rec
  // (or recordPath_) and "Snapshot Path" C:\snap on a drive of the test's
  // own.
  void StartWindow(emu::DeviceConfig cfg) {
    for (const char* folder : {"C:\\rec", "C:\\rec2", "C:\\snap", "C:\\snap2"})
      std::filesystem::create_directories(w32::fs::ResolvePath(folder));
    cfg.model = "652M";
    liveview_test::Options o;
    o.beforeWindow = [this](emu::Device&) {
      // The alarm sound beside the test program, as beside the client,
      // unless the test names another.
      app_.C_SettingINI.m_strTriggerWavPath =
          !soundPath_.IsEmpty()
              ? soundPath_
              : CString(w32::fs::ToWindowsPath(
                            (std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                             "alarm.wav")
                                .string())
                            .c_str());
      app_.C_SettingINI.m_strRecordPath = recordPath_;
      app_.C_SettingINI.m_strSnapshotPath = "C:\\snap";
      app_.C_SettingINI.m_bAlarmTriggerRecord = 1;
    };
    Start(cfg, o);
    ASSERT_TRUE(Eventually([&] { return app_.f_VideoActive != 0; }));
  }
  void TearDown() override {
    w32::clock::UseReal();  // the stop steps wait real milliseconds
    MainWindowTest::TearDown();
    w32::SetMessageBoxAppName("");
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

  // Ends the session as `end` ends it, in a death test's child that the
  // end of the process ends. The close key's end goes on as the program's
  // exit does: the rest is released and the process ends with status 0 (4
  // when the window does not close).
  void EndSession(SessionEnd end) {
    switch (end) {
      case SessionEnd::kSigterm:
        kill(getpid(), SIGTERM);
        break;
      case SessionEnd::kWindowManagersClose:
        w32::user::InjectSysCommand(hwnd_, w32::SC_CLOSE);
        break;
      case SessionEnd::kDisplayLost:
        w32::kernel::RequestSessionEnd(w32::kernel::SessionEndReason::DisplayLost);
        break;
      case SessionEnd::kCloseKey:
        desktop_->Click(Child(IDC_TITLE_CLOSE));
        if (ui_->Join(180000) != -1) std::_Exit(4);
        ExitLoginResource();
        ExitProcessResource();
        FreeSemaphore();
        std::fflush(nullptr);
        std::_Exit(0);
    }
  }

  // The entries of the alarm list in the program folder C:\prog.
  std::vector<AlarmDbRecord> AlarmList() { return ListEntries(drive_.Read("prog/AlarmData.dat")); }
  static std::vector<AlarmDbRecord> ListEntries(const std::string& b) {
    std::vector<AlarmDbRecord> items;
    if (b.size() < sizeof(AlarmDbHeader)) return items;
    const std::size_t count = std::uint8_t(b[2]) | std::size_t(std::uint8_t(b[3])) << 8;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t at = sizeof(AlarmDbHeader) + k * sizeof(AlarmDbRecord);
      if (at + sizeof(AlarmDbRecord) > b.size()) break;
      items.emplace_back();
      std::memcpy(&items.back(), b.data() + at, sizeof(AlarmDbRecord));
    }
    return items;
  }
  // Clicks the item of the settings sheet's page tree captioned `text`, as
  // the operator does (its branch opened first); the test goes on while a
  // box the page shows is up.
  bool ClickTreeItem(const char* text) {
    CTreeCtrl* tree = app_.p_SystemSheet ? app_.p_SystemSheet->GetTreeControl() : nullptr;
    if (!tree) return false;
    for (w32::HTREEITEM root = tree->GetRootItem(); root; root = tree->GetNextSiblingItem(root)) {
      tree->Expand(root, w32::TVE_EXPAND);
      for (w32::HTREEITEM c = tree->GetChildItem(root); c; c = tree->GetNextSiblingItem(c)) {
        w32::RECT r{};
        if (std::string(tree->GetItemText(c)) != text || !tree->GetItemRect(c, &r, w32::TRUE))
          continue;
        desktop_->Click(tree->m_hWnd, w32::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        return true;
      }
    }
    return false;
  }
  // The settings sheet's "Alarm List" page, opened with SYSTEM CONFIG.
  w32::HWND OpenAlarmList() {
    Click(IDC_SYSTEM_CONFIG);
    const w32::HWND sheet = desktop_->WaitFor("#32770", "System setting");
    if (!sheet) return 0;
    const w32::HWND tree = app_.p_SystemSheet->GetTreeControl()->m_hWnd;
    archive_test::SelectTreeItem(tree, "Alarm List");
    desktop_->WaitIdle();
    return w32::HWND(w32::SendMessage(sheet, w32::PSM_GETCURRENTPAGEHWND, 0, 0));
  }

  // The one alarm of `cfg`'s script recorded to its end: the clip, whole on
  // disc (its header, frames and index trailer agree); "" when none.
  std::string RecordedAlarm(std::uint64_t afterFrame) {
    if (!device_->WaitForFrames(afterFrame, std::chrono::seconds(60))) return "";
    std::string clip;
    if (!Eventually([&] {
          const auto files = FilesIn("C:\\rec", "ALARM_MJPEG_");
          if (files.size() != 1) return false;
          clip = files[0];
          return !w32::InterlockedCompareExchange(&app_.C_AlarmRecord.m_fRecording, 0, 0);
        }))
      return "";
    const archive_test::Recording r = archive_test::ReadRecording(clip);
    EXPECT_GT(r.headerCount, 0u);
    EXPECT_EQ(r.trailerCount, r.headerCount);
    EXPECT_TRUE(r.indexMatches);
    return clip;
  }
  // The alarm list holds the one entry of `clip`, and the Alarm List page
  // opened with SYSTEM CONFIG shows it; the sheet is closed again.
  void ExpectTheOneEntryListedAndShown(const std::string& clip) {
    const auto list = AlarmList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(w32::fs::ResolvePath(list[0].szPath), clip);
    EXPECT_EQ(list[0].dwFrames, archive_test::ReadRecording(clip).headerCount);
    const w32::HWND page = OpenAlarmList();
    ASSERT_NE(page, 0u);
    const w32::HWND rows = desktop_->Child(page, 1364);
    ASSERT_EQ(w32::SendMessage(rows, w32::LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(Cell(rows, 0, 3), std::to_string(list[0].dwFrames));
    EXPECT_EQ(desktop_->Text(desktop_->Child(page, 1040)), std::string(list[0].szPath));
    ClickOffCentre(IDC_SYSTEM_CONFIG);  // the sheet goes
    EXPECT_EQ(desktop_->Find("#32770", "System setting"), 0u);
  }
  // The text of a cell of the Alarm List page's list.
  std::string Cell(w32::HWND rows, int row, int column) {
    char text[300] = {};
    w32::LVITEMA cell{};
    cell.iSubItem = column;
    cell.pszText = text;
    cell.cchTextMax = sizeof text;
    w32::SendMessage(rows, w32::LVM_GETITEMTEXTA, w32::WPARAM(row), w32::LPARAM(&cell));
    return text;
  }

  w32::testkit::TempDrive drive_;
  w32::testkit::AudioCapture sound_;
  CString recordPath_ = "C:\\rec";
  CString soundPath_;  // "Trigger Wav Path" when not empty
};

// A list whose marker is gone, holding one entry of an older recording.
std::string ListWithoutItsMarker() {
  AlarmDbHeader header = {0x1234, 1};
  AlarmDbRecord old = {};
  std::strcpy(old.szPath, "C:\\rec\\ALARM_old.qmk");
  old.dwFrames = 77;
  return std::string(reinterpret_cast<const char*>(&header), sizeof header) +
         std::string(reinterpret_cast<const char*>(&old), sizeof old);
}

}  // namespace

// A disk that fills during an alarm: the recording stops with its file
// complete and listed, and says so; the rest of that alarm starts no new
// file (which would stay empty and be listed with 0 frames); the next alarm
// records again. The Alarm List page shows the two recordings.
TEST_F(RecorderWindowTest, AFullDiskEndsTheAlarmsRecordingAndTheRestOfTheAlarmWritesNothing) {
  w32::clock::UseManual();  // the status text stays put
  drive_.Write("prog/.keep", "");
  app_.C_SettingINI.m_strProgramPath = "C:\\prog\\";
  emu::DeviceConfig cfg;
  cfg.fps = 0;
  cfg.faults = {emu::ParseFault("event mode=alarm bits=0x1 frames=200 at=20"),
                emu::ParseFault("frame mode=gate at=60"),
                emu::ParseFault("event mode=alarm bits=0x1 frames=20 at=300")};
  StartWindow(cfg);
  // The stream waits before frame 60: the first alarm's file has its frames.
  ASSERT_TRUE(device_->WaitForFrames(60, std::chrono::seconds(60)));
  ASSERT_TRUE(Eventually([&] {
    const auto files = FilesIn("C:\\rec", "ALARM_MJPEG_");
    return files.size() == 1 && std::filesystem::file_size(files[0]) > 1000;
  }));
  {
    // Room for the file's index trailer and its list entry (and, were it
    // tried, a new file's header), not for another picture.
    w32::testkit::DiskFull full(1500);
    device_->OpenStreamGate();
    ASSERT_TRUE(Eventually([&] { return !AlarmList().empty(); }));
    ASSERT_TRUE(Eventually([&] {
      return std::string(dlg_->StatusText()) == "Write record file is failed.Recording is stopped";
    }));
    // The alarm goes on for another 160 frames.
    ASSERT_TRUE(device_->WaitForFrames(240, std::chrono::seconds(60)));
  }
  // The second alarm, on a disk with room again.
  ASSERT_TRUE(device_->WaitForFrames(400, std::chrono::seconds(60)));
  ASSERT_TRUE(Eventually([&] {
    return AlarmList().size() >= 2 &&
           !w32::InterlockedCompareExchange(&app_.C_AlarmRecord.m_fRecording, 0, 0);
  }));
  const auto files = FilesIn("C:\\rec", "ALARM_MJPEG_");
  EXPECT_EQ(files.size(), 2u);
  const auto list = AlarmList();
  ASSERT_EQ(list.size(), 2u);
  for (const AlarmDbRecord& r : list) EXPECT_GT(r.dwFrames, 0u) << r.szPath;
  EXPECT_STRNE(list[0].szPath, list[1].szPath);

  const w32::HWND page = OpenAlarmList();
  ASSERT_NE(page, 0u);
  const w32::HWND rows = desktop_->Child(page, 1364);
  ASSERT_EQ(w32::SendMessage(rows, w32::LVM_GETITEMCOUNT, 0, 0), 2);
  for (int row = 0; row < 2; ++row) {
    char frames[32] = {};
    w32::LVITEMA cell{};
    cell.iSubItem = 3;
    cell.pszText = frames;
    cell.cchTextMax = sizeof frames;
    w32::SendMessage(rows, w32::LVM_GETITEMTEXTA, w32::WPARAM(row), w32::LPARAM(&cell));
    EXPECT_EQ(std::to_string(list[row].dwFrames), frames) << row;
  }
  Click(IDC_SYSTEM_CONFIG);  // the sheet goes
  for (const auto& t : boxes_.Texts()) ADD_FAILURE() << t;
}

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

// A disk that fills at any byte of a manual recording leaves a clip whose
// header counts the frames it holds whole and which has their index: where
// the index does not fit once the frame that failed is cut off, the last
// frames are given up until it does. Each row records identical pictures up
// to a pause of the stream, leaves `room` bytes on the disk, and lets the
// stream go on (the first frame that does not fit stops the recording) or
// clicks RECORD to stop. A disk full by quota is a full disk. Where giving
// up frames frees nothing, the close stops once it has given up more than
// the index and a block of the disk, and the frames left stay behind a
// count of 0 without an index. Where the clip cannot be read while frames
// are given up, the header's last time stamp is still that of the last
// frame kept. A clip with room for its header and not a frame has no time
// stamps.
TEST_F(RecorderWindowTest,
       AFullDiskAtAnyByteLeavesAClipWhoseHeaderCountsItsFramesAndHasTheirIndex) {
  w32::clock::UseManual();  // no image time-out while the stream pauses
  using Mode = w32::testkit::DiskFull::Mode;
  const Mode kDisk{}, kQuota{.error = EDQUOT}, kCutsFreeNothing{.cutsFree = false};
  enum Also {
    kNothing,
    kReadsFail,       // reads of the clip fail while the disk is full
    kFullAtTheClick,  // the disk is full from the click, before the first frame
  };
  struct Row {
    const char* what;
    bool stop;  // RECORD clicked on the full disk
    // The room left, from the frames recorded (k) and the bytes each takes (f).
    std::int64_t (*room)(std::int64_t k, std::int64_t f);
    int kept;  // frames kept, against k
    Mode mode = {};
    Also also = kNothing;
  };
  const Row rows[] = {
      {"no room", false, [](std::int64_t, std::int64_t) { return std::int64_t(0); }, -1},
      {"the index but one byte", false, [](std::int64_t k, std::int64_t) { return 8 * k + 3; }, -1},
      {"the index", false, [](std::int64_t k, std::int64_t) { return 8 * k + 4; }, 0},
      {"half a frame", false, [](std::int64_t, std::int64_t f) { return f / 2; }, 0},
      {"a frame and its index but one byte", false,
       [](std::int64_t k, std::int64_t f) { return f + 8 * (k + 1) + 3; }, 0},
      {"a frame and its index", false,
       [](std::int64_t k, std::int64_t f) { return f + 8 * (k + 1) + 4; }, 1},
      {"stopped, the index but one byte", true,
       [](std::int64_t k, std::int64_t) { return 8 * k + 3; }, -1},
      {"by quota, the index but one byte", false,
       [](std::int64_t k, std::int64_t) { return 8 * k + 3; }, -1, kQuota},
      {"cutting frees nothing", false, [](std::int64_t, std::int64_t) { return std::int64_t(0); },
       0, kCutsFreeNothing},
      {"stopped, the index but one byte, reads failing", true,
       [](std::int64_t k, std::int64_t) { return 8 * k + 3; }, -1, kDisk, kReadsFail},
      {"room for the header and the count", false,
       [](std::int64_t, std::int64_t) { return std::int64_t(CRecordFile::kFileHeaderBytes + 4); },
       0, kDisk, kFullAtTheClick},
  };
  // The stream pauses before every 20th frame; the frame before each pause
  // carries a time stamp of its own, which tells when the recorder has it.
  constexpr int kGap = 20, kGates = 2 * int(std::size(rows)) + 1;
  auto mark = [](int gate) { return std::uint32_t(10000000 + 5 * gate); };
  emu::DeviceConfig cfg;
  cfg.fps = 25;
  cfg.plain_picture = true;  // every frame of one size
  for (int g = 1; g <= kGates; ++g) {
    cfg.faults.push_back(emu::ParseFault("frame mode=gate at=" + std::to_string(g * kGap)));
    cfg.faults.push_back(emu::ParseFault("frame mode=stamp at=" + std::to_string(g * kGap - 1) +
                                         " ms=" + std::to_string(mark(g))));
  }
  StartWindow(cfg);
  bool offCentre = false;
  auto press = [&] {  // RECORD, never taken for the second half of a double click
    if (offCentre)
      ClickOffCentre(IDC_RECORD);
    else
      Click(IDC_RECORD);
    offCentre = !offCentre;
  };
  int gate = 1;  // the pause the stream is at or comes to next
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto before = FilesIn("C:\\rec", "USER_MJPEG_");
    std::optional<w32::testkit::DiskFull> full;
    std::optional<w32::testkit::ReadsFail> reads;
    if (row.also == kFullAtTheClick) full.emplace(row.room(0, 0), row.mode);
    press();
    ASSERT_EQ(RecordImage(), 1);
    std::string path;
    ASSERT_TRUE(Eventually([&] {
      for (const std::string& f : FilesIn("C:\\rec", "USER_MJPEG_"))
        if (std::find(before.begin(), before.end(), f) == before.end()) path = f;
      return !path.empty();
    }));
    archive_test::RecordedFile f;
    std::int64_t k = 0;
    if (!full) {
      // Recorded up to the next pause.
      device_->OpenStreamGate();
      const int paused = ++gate;
      ASSERT_TRUE(Eventually([&] {
        f = archive_test::ReadRecordFile(path);
        return !f.stamps.empty() && f.stamps.back() == mark(paused);
      }));
      k = std::int64_t(f.offsets.size());
      ASSERT_GE(k, 2);
      full.emplace(row.room(k, std::int64_t(f.offsets[1] - f.offsets[0])), row.mode);
    }
    const std::int64_t frameBytes = k ? std::int64_t(f.offsets[1] - f.offsets[0]) : 0;
    if (row.also == kReadsFail) reads.emplace(drive_.Path("rec"));
    if (row.stop) {
      press();
    } else {
      device_->OpenStreamGate();  // on until the next pause, failing before it
      ++gate;
    }
    ASSERT_TRUE(Eventually([&] { return !app_.C_UserRecord.RecordFileOpen(); }));
    // The recorder posts the end to the window before it waits again.
    ASSERT_TRUE(w32::kernel::WaitUntilBlocked(app_.C_UserRecord.m_dwThreadId));
    ASSERT_TRUE(desktop_->WaitIdle());
    full.reset();
    reads.reset();
    EXPECT_EQ(RecordImage(), 0);
    EXPECT_EQ(std::string(dlg_->StatusText()), "Write record file is failed.Recording is stopped");
    // Where cutting frees nothing, the frames given up are the fewest that
    // are more than the index and a block of the disk.
    const bool counted = row.mode.cutsFree;
    const std::int64_t kept =
        counted ? row.kept
                : -std::min(k, (8 * k + 4 + CRecordFile::kDiskBlockBytes) / frameBytes + 1);
    ASSERT_TRUE(counted || k + kept > 0) << "frames too small to show where the close stops";
    f = archive_test::ReadRecordFile(path);
    EXPECT_EQ(std::int64_t(f.offsets.size()), k + kept);
    EXPECT_EQ(f.headerCount, counted ? f.offsets.size() : 0u);
    EXPECT_EQ(f.indexed, counted);
    std::vector<std::uint32_t> numbers(f.offsets.size());
    std::iota(numbers.begin(), numbers.end(), 1u);
    EXPECT_EQ(f.numbers, numbers);
    EXPECT_EQ(f.firstStamp, f.stamps.empty() ? 0u : f.stamps.front());
    EXPECT_EQ(f.lastStamp, f.stamps.empty() || !counted ? 0u : f.stamps.back());
  }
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

// An alarm recorded while the alarm list is damaged: the list is moved aside
// byte for byte and a new list starts with the recording's entry, which the
// Alarm List page shows; nothing is said, as nothing went wrong.
TEST_F(RecorderWindowTest, AnAlarmMovesADamagedListAsideAndStartsTheNewListWithItsEntry) {
  w32::clock::UseManual();  // the status text stays put
  app_.C_SettingINI.m_strProgramPath = "C:\\prog\\";
  const std::string damaged = ListWithoutItsMarker();
  drive_.Write("prog/AlarmData.dat", damaged);
  emu::DeviceConfig cfg;
  cfg.fps = 0;
  cfg.faults = {emu::ParseFault("event mode=alarm bits=1 at=30 frames=30")};
  StartWindow(cfg);
  const std::string clip = RecordedAlarm(150);
  ASSERT_FALSE(clip.empty());

  EXPECT_EQ(drive_.Read("prog/AlarmData-damaged.dat"), damaged);
  const std::string status(dlg_->StatusText());
  EXPECT_EQ(status.find("alarm database"), std::string::npos) << status;
  ExpectTheOneEntryListedAndShown(clip);
  EXPECT_EQ(drive_.Read("prog/AlarmData-damaged.dat"), damaged);
  EXPECT_FALSE(drive_.Exists("prog/AlarmData-damaged_2.dat"));
  for (const auto& t : boxes_.Texts()) ADD_FAILURE() << t;
}

// A list too short for its header: the Alarm List page says it cannot be
// read. An alarm recorded while that box is up writes its new list over the
// short one, and OK leaves that list as it is: the entry stays listed, and
// the page shows it when it is opened again.
TEST_F(RecorderWindowTest, AnAlarmListedWhileThePageSaysTheShortListIsUnreadableStaysListed) {
  w32::clock::UseManual();                  // no image time-out while the stream pauses
  w32::SetMessageBoxAppName("nvr-client");  // the page's box, told from the sheet
  app_.C_SettingINI.m_strProgramPath = "C:\\prog\\";
  drive_.Write("prog/AlarmData.dat", std::string("\x87\x99", 2));
  emu::DeviceConfig cfg;
  cfg.fps = 0;
  // The stream pauses before frame 10 until the page's box is up.
  cfg.faults = {emu::ParseFault("frame mode=gate at=10"),
                emu::ParseFault("event mode=alarm bits=1 at=30 frames=30")};
  StartWindow(cfg);
  boxes_.LetBoxesShow(true);  // the box stays until OK is clicked
  Click(IDC_SYSTEM_CONFIG);
  ASSERT_NE(desktop_->WaitFor("#32770", "System setting"), 0u);
  ASSERT_TRUE(ClickTreeItem("Alarm List"));
  const w32::HWND box = desktop_->WaitFor("#32770", "nvr-client");
  ASSERT_NE(box, 0u);
  ASSERT_EQ(boxes_.Texts(), std::vector<std::string>{"Read alarm database file is failed"});

  device_->OpenStreamGate();
  const std::string clip = RecordedAlarm(150);
  ASSERT_FALSE(clip.empty());
  ASSERT_EQ(AlarmList().size(), 1u);
  ASSERT_TRUE(w32::testkit::ClickButton(*desktop_, box, "OK"));
  ASSERT_TRUE(desktop_->WaitIdle());
  ASSERT_EQ(desktop_->Find("#32770", "nvr-client"), 0u);
  ClickOffCentre(IDC_SYSTEM_CONFIG);  // the sheet goes; the next click opens it again
  ExpectTheOneEntryListedAndShown(clip);
  EXPECT_EQ(boxes_.Count(), 1u);
  const std::string status(dlg_->StatusText());
  EXPECT_EQ(status.find("alarm database"), std::string::npos) << status;
}

// An alarm on a disk without room even for its file's header: no clip and
// no entry, and the status bar says the alarm is not recorded, as it says a
// failed write, without a box. The next alarm, with room again, records.
TEST_F(RecorderWindowTest, AnAlarmWhoseFileCannotBeCreatedIsSaidInTheStatusBar) {
  w32::clock::UseManual();  // the status text stays put
  app_.C_SettingINI.m_strProgramPath = "C:\\prog\\";
  drive_.Write("prog/.keep", "");
  emu::DeviceConfig cfg;
  cfg.fps = 0;
  // The stream pauses before frame 20 until the disk is full, and before
  // frame 100 until it has room again.
  cfg.faults = {emu::ParseFault("frame mode=gate at=20"),
                emu::ParseFault("event mode=alarm bits=1 at=30 frames=30"),
                emu::ParseFault("frame mode=gate at=100"),
                emu::ParseFault("event mode=alarm bits=1 at=150 frames=30")};
  StartWindow(cfg);
  {
    w32::testkit::DiskFull full(0);
    device_->OpenStreamGate();
    ASSERT_TRUE(device_->WaitForFrames(99, std::chrono::seconds(60)));
    ASSERT_TRUE(Eventually([&] {
      return std::string(dlg_->StatusText()) == CAlarmRecord::kNotRecordedText;
    })) << dlg_->StatusText();
    // The alarm's end makes the recorder ready for the next one.
    ASSERT_TRUE(Eventually(
        [&] { return !w32::InterlockedCompareExchange(&app_.C_AlarmRecord.m_fTriggered, 0, 0); }));
    EXPECT_TRUE(FilesIn("C:\\rec", "ALARM_MJPEG_").empty());
    EXPECT_FALSE(drive_.Exists("prog/AlarmData.dat"));
  }
  device_->OpenStreamGate();
  const std::string clip = RecordedAlarm(250);
  ASSERT_FALSE(clip.empty());
  ExpectTheOneEntryListedAndShown(clip);
  for (const auto& t : boxes_.Texts()) ADD_FAILURE() << t;
}

// What stands at the alarm list's path and cannot take the entry of an
// alarm recording: the status bar says so, the clip is whole on disc, and
// what stood there stays as it was.
enum class ListInTheWay { kHeldByAnotherProgram, kFolder, kReadError };

class AlarmListInTheWayTest : public RecorderWindowTest,
                              public ::testing::WithParamInterface<ListInTheWay> {};

TEST_P(AlarmListInTheWayTest, TheEntryThatCannotBeListedIsSaidAndTheListKept) {
  w32::clock::UseManual();  // the status text stays put
  app_.C_SettingINI.m_strProgramPath = "C:\\prog\\";
  drive_.Write("prog/.keep", "");
  const std::string path = drive_.Path("prog/AlarmData.dat");
  const std::string damaged = ListWithoutItsMarker();
  std::optional<w32::HANDLE> held;
  const char* said = "Write alarm database file is failed";
  switch (GetParam()) {
    case ListInTheWay::kHeldByAnotherProgram:
      // Open for reading, sharing reads and writes but not a rename.
      drive_.Write("prog/AlarmData.dat", damaged);
      held = w32::CreateFile("C:\\prog\\AlarmData.dat", w32::GENERIC_READ,
                             w32::FILE_SHARE_READ | w32::FILE_SHARE_WRITE, nullptr,
                             w32::OPEN_EXISTING, w32::FILE_ATTRIBUTE_NORMAL, 0);
      ASSERT_NE(*held, w32::INVALID_HANDLE_VALUE);
      break;
    case ListInTheWay::kFolder:
      drive_.Write("prog/AlarmData.dat/notes.txt", "mine");
      break;
    case ListInTheWay::kReadError:
      // A file that opens and whose every read fails.
      std::filesystem::create_symlink("/proc/self/mem", path);
      said = "Read alarm database file is failed";
      break;
  }
  emu::DeviceConfig cfg;
  cfg.fps = 0;
  cfg.faults = {emu::ParseFault("event mode=alarm bits=1 at=30 frames=30")};
  StartWindow(cfg);
  ASSERT_FALSE(RecordedAlarm(150).empty());
  EXPECT_TRUE(Eventually([&] { return std::string(dlg_->StatusText()) == said; }))
      << dlg_->StatusText();

  auto unchanged = [&] {
    EXPECT_FALSE(drive_.Exists("prog/AlarmData-damaged.dat"));
    switch (GetParam()) {
      case ListInTheWay::kHeldByAnotherProgram:
        EXPECT_EQ(drive_.Read("prog/AlarmData.dat"), damaged);
        break;
      case ListInTheWay::kFolder:
        EXPECT_EQ(drive_.Read("prog/AlarmData.dat/notes.txt"), "mine");
        break;
      case ListInTheWay::kReadError:
        EXPECT_TRUE(std::filesystem::is_symlink(path));
        break;
    }
  };
  unchanged();
  if (GetParam() == ListInTheWay::kReadError) {
    // The Alarm List page says it too, and keeps the list.
    ASSERT_NE(OpenAlarmList(), 0u);
    Click(IDC_SYSTEM_CONFIG);  // the sheet goes
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{said});
    unchanged();
  } else {
    for (const auto& t : boxes_.Texts()) ADD_FAILURE() << t;
  }
  if (held) w32::CloseHandle(*held);
}

INSTANTIATE_TEST_SUITE_P(, AlarmListInTheWayTest,
                         ::testing::Values(ListInTheWay::kHeldByAnotherProgram,
                                           ListInTheWay::kFolder, ListInTheWay::kReadError),
                         [](const ::testing::TestParamInfo<ListInTheWay>& p) {
                           switch (p.param) {
                             case ListInTheWay::kHeldByAnotherProgram:
                               return "HeldByAnotherProgram";
                             case ListInTheWay::kFolder:
                               return "Folder";
                             case ListInTheWay::kReadError:
                               return "ReadError";
                           }
                           return "";
                         });

// ---- the end of the session on a slow disk ----

struct SlowEnd {
  const char* what;
  SessionEnd end;
  bool alarm;          // an alarm is being recorded as well
  w32::DWORD writeMs;  // what each write to the disk takes
  int status;          // the process's
};

void PrintTo(const SlowEnd& row, std::ostream* out) { *out << row.what; }

class SlowEndTest : public RecorderWindowTest, public ::testing::WithParamInterface<SlowEnd> {};

// A loaded machine or a slow disk, on which every write takes a second: the
// end of the session, however it comes, waits until the open recordings
// have written their index and header (and the alarm's is listed), then
// ends the process with status 0. A disk too slow for the end's bound leaves
// the clip unfinished: the end names it on standard error and its status
// says it failed. The close key's orderly tear-down stops the recorders'
// threads: neither is stopped in the middle of its finish, nor is a file
// finished by two threads at once.
TEST_P(SlowEndTest, FinishesTheOpenRecordingsFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const SlowEnd& row = GetParam();
  const std::filesystem::path folder = liveview_test::DeathTestFolder("nvr_slow_end_");
  const CString windowsFolder = w32::fs::ToWindowsPath(folder.string()).c_str();
  auto clips = [&](const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
    return out;
  };
  const std::string named = row.status == 0 ? ""
                                            : "recording: \"" + folder.string() +
                                                  "/USER_MJPEG_[0-9T_UR]+\\.qmk\" is not "
                                                  "finished";
  EXPECT_EXIT(
      {
        emu::DeviceConfig cfg;
        cfg.fps = 15;
        if (row.alarm)
          cfg.faults = {emu::ParseFault("event mode=alarm bits=1 at=10 frames=100000")};
        recordPath_ = windowsFolder;
        app_.C_SettingINI.m_strProgramPath = windowsFolder + "\\";
        StartWindow(cfg);
        Click(IDC_RECORD);
        Eventually([&] {
          return w32::InterlockedCompareExchange(&app_.C_UserRecord.m_fRecording, 0, 0) &&
                 (!row.alarm ||
                  w32::InterlockedCompareExchange(&app_.C_AlarmRecord.m_fRecording, 0, 0));
        });
        device_->WaitForFrames(device_->FramesSent() + 10, std::chrono::seconds(20));
        // The framework's end of the session, as the program's start sets it up.
        static CWinApp application;
        application.m_pMainWnd = dlg_.get();
        AfxEndSessionThroughMainWindow();
        w32::testkit::SlowDisk slow(row.writeMs);
        // A disk slower than the end's bound: the end's wait runs on the
        // manual clock, which stays put until the window's thread waits
        // for the recordings, and then moves on to the wait's end.
        if (row.status != 0) w32::clock::UseManual();
        const std::uint64_t endsAt = w32::clock::NowMs() + CRecorderResources::kEndWaitMs;
        EndSession(row.end);
        for (int tries = 0; tries < 6000; ++tries) {
          if (row.status != 0 && w32::kernel::BlockedDeadline(ui_->Id(), 100) == endsAt)
            w32::clock::AdvanceTo(endsAt);
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(row.status), named);
  EXPECT_EQ(std::filesystem::exists(folder / "Setting.ini"), row.end == SessionEnd::kCloseKey);
  const std::vector<std::string> manual = clips("USER_MJPEG_");
  ASSERT_EQ(manual.size(), 1u);
  std::vector<std::string> whole = manual;
  if (row.alarm) {
    const std::vector<std::string> alarms = clips("ALARM_MJPEG_");
    ASSERT_EQ(alarms.size(), 1u);
    whole.push_back(alarms[0]);
    std::ifstream in(folder / "AlarmData.dat", std::ios::binary);
    const auto list = ListEntries(std::string((std::istreambuf_iterator<char>(in)), {}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(w32::fs::ResolvePath(list[0].szPath), alarms[0]);
    EXPECT_EQ(list[0].dwFrames, archive_test::ReadRecordFile(alarms[0]).headerCount);
  }
  for (const std::string& clip : whole) {
    SCOPED_TRACE(clip);
    const archive_test::RecordedFile f = archive_test::ReadRecordFile(clip);
    EXPECT_GT(f.offsets.size(), 0u);
    if (row.status != 0) {
      EXPECT_EQ(f.headerCount, 0u);  // left as it was: the end did not wait for ever
      continue;
    }
    EXPECT_EQ(f.headerCount, f.offsets.size());
    EXPECT_TRUE(f.indexed);
  }
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    , SlowEndTest,
    ::testing::Values(SlowEnd{"Sigterm", SessionEnd::kSigterm, true, 1000, 0},
                      SlowEnd{"WindowManagersClose", SessionEnd::kWindowManagersClose, false, 1000,
                              0},
                      SlowEnd{"DisplayLost", SessionEnd::kDisplayLost, false, 1000, 0},
                      SlowEnd{"CloseKey", SessionEnd::kCloseKey, true, 1000, 0},
                      SlowEnd{"SigtermOnADiskSlowerThanTheEndWaitsFor", SessionEnd::kSigterm, false,
                              3600 * 1000, 1}),
    [](const ::testing::TestParamInfo<SlowEnd>& p) { return std::string(p.param.what); });

// ---- an alarm sound that cannot be loaded ----

// What stands at "Trigger Wav Path", which names "alarm.wav" of the program
// folder (where the sound is also looked for when the path has none).
enum class SoundFile { kMissing, kRiffHeadAlone, kRefusedFormat };

struct UnloadableSound {
  const char* what;
  SoundFile sound;
  SessionEnd end;
  bool okFirst;  // the box is answered at once; else it stays up to the end
};

void PrintTo(const UnloadableSound& row, std::ostream* out) { *out << row.what; }

class UnloadableSoundTest : public RecorderWindowTest,
                            public ::testing::WithParamInterface<UnloadableSound> {};

// Two alarms at 100 frames a second while the alarm sound cannot be loaded:
// each frame of an alarm asks for the sound, and the failure is said once
// an alarm, in one box, whether the box was answered during the alarm or
// is still up when the next alarm begins. The session then ends during the
// second alarm, while the box is up (a signal) or after it was answered
// (the close key, the window manager's close): both alarms are recorded
// whole and listed, and the process ends with status 0.
TEST_P(UnloadableSoundTest, IsSaidOnceAnAlarmAndTheAlarmsAreRecordedWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const UnloadableSound& row = GetParam();
  const std::filesystem::path folder = liveview_test::DeathTestFolder("nvr_unloadable_sound_");
  const CString windowsFolder = w32::fs::ToWindowsPath(folder.string()).c_str();
  auto clips = [&] {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename().string().rfind("ALARM_MJPEG_", 0) == 0)
        out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  if (!::testing::internal::InDeathTestChild()) {
    std::ofstream wav(folder / "alarm.wav", std::ios::binary);
    switch (row.sound) {
      case SoundFile::kMissing:
        std::filesystem::remove(folder / "alarm.wav");
        break;
      case SoundFile::kRiffHeadAlone:
        wav << std::string("RIFF\x04\x00\x00\x00WAVE", 12);
        break;
      case SoundFile::kRefusedFormat:
        // A format chunk too short to describe the samples.
        wav << std::string("RIFF\x2a\x00\x00\x00WAVEfmt \x0e\x00\x00\x00", 20)
            << std::string(14, '\x01') << std::string("data\x04\x00\x00\x00\x00\x00\x00\x00", 12);
        break;
    }
  }
  // The program's run, in a child process that ends as the program ends.
  auto run = [&] {
    // What the child finds wrong ends it with status 2, said on standard error.
    auto check = [this](bool ok, const char* what) {
      if (ok) return;
      std::fprintf(stderr, "failed: %s (%zu boxes)\n", what, boxes_.Count());
      std::fflush(stderr);
      std::_Exit(2);
    };
    static CWinApp application;  // the framework's end of the session
    w32::SetMessageBoxAppName("nvr-client");
    boxes_.LetBoxesShow(true);  // each box stays until OK is clicked
    w32::clock::UseManual();    // no image time-out while the stream pauses
    emu::DeviceConfig cfg;
    cfg.fps = 100;
    // The stream pauses in the middle of the first alarm and between the
    // two alarms, until the test lets it go on.
    cfg.faults = {emu::ParseFault("event mode=alarm bits=1 at=10 frames=40"),
                  emu::ParseFault("frame mode=gate at=30"),
                  emu::ParseFault("frame mode=gate at=55"),
                  emu::ParseFault("event mode=alarm bits=1 at=60 frames=100000")};
    recordPath_ = windowsFolder;
    soundPath_ = windowsFolder + "\\alarm.wav";
    app_.C_SettingINI.m_strProgramPath = windowsFolder + "\\";
    StartWindow(cfg);
    application.m_pMainWnd = dlg_.get();
    AfxEndSessionThroughMainWindow();
    auto answer = [&] {
      const w32::HWND box = desktop_->WaitFor("#32770", "nvr-client");
      check(box != 0, "the box is shown");
      check(w32::testkit::ClickButton(*desktop_, box, "OK"), "OK is clicked");
      check(desktop_->WaitIdle(), "the window is idle");
    };
    check(desktop_->WaitFor("#32770", "nvr-client") != 0, "the first alarm's box is shown");
    if (row.okFirst) answer();
    device_->OpenStreamGate();
    // The first alarm is over once its file is finished.
    check(Eventually([&] {
            return clips().size() == 1 &&
                   !w32::InterlockedCompareExchange(&app_.C_AlarmRecord.m_fTriggered, 0, 0) &&
                   !w32::InterlockedCompareExchange(&app_.C_AlarmRecord.m_fRecording, 0, 0);
          }),
          "the first alarm is recorded");
    check(desktop_->WaitIdle(), "the window is idle");
    check(boxes_.Count() == 1, "one box for the 40 frames of the first alarm");
    w32::clock::UseReal();  // the stream goes on; the end's steps wait real milliseconds
    device_->OpenStreamGate();
    check(Eventually([&] {
            return clips().size() == 2 &&
                   w32::InterlockedCompareExchange(&app_.C_AlarmRecord.m_fRecording, 0, 0);
          }),
          "the second alarm is being recorded");
    check(device_->WaitForFrames(device_->FramesSent() + 50, std::chrono::seconds(60)),
          "the second alarm goes on");
    check(desktop_->WaitIdle(), "the window is idle");
    if (row.okFirst) {
      check(boxes_.Count() == 2, "the second alarm says it again, once");
      answer();
    } else {
      check(boxes_.Count() == 1, "no box inside the box still up");
    }
    EndSession(row.end);
    testsupport::Eventually([] { return false; }, 60);
    std::_Exit(3);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
  const std::vector<std::string> alarms = clips();
  ASSERT_EQ(alarms.size(), 2u);
  std::ifstream in(folder / "AlarmData.dat", std::ios::binary);
  const auto list = ListEntries(std::string((std::istreambuf_iterator<char>(in)), {}));
  ASSERT_EQ(list.size(), 2u);
  for (std::size_t k = 0; k < alarms.size(); ++k) {
    SCOPED_TRACE(alarms[k]);
    const archive_test::RecordedFile f = archive_test::ReadRecordFile(alarms[k]);
    EXPECT_GT(f.headerCount, 0u);
    EXPECT_EQ(f.headerCount, f.offsets.size());
    EXPECT_TRUE(f.indexed);
    EXPECT_EQ(w32::fs::ResolvePath(list[k].szPath), alarms[k]);
    EXPECT_EQ(list[k].dwFrames, f.headerCount);
  }
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    , UnloadableSoundTest,
    ::testing::Values(UnloadableSound{"MissingSigtermWhileTheBoxIsUp", SoundFile::kMissing,
                                      SessionEnd::kSigterm, false},
                      UnloadableSound{"RiffHeadAloneCloseKey", SoundFile::kRiffHeadAlone,
                                      SessionEnd::kCloseKey, true},
                      UnloadableSound{"RefusedFormatWindowManagersClose", SoundFile::kRefusedFormat,
                                      SessionEnd::kWindowManagersClose, true}),
    [](const ::testing::TestParamInfo<UnloadableSound>& p) { return std::string(p.param.what); });
