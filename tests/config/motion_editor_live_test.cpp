// The motion area editor over the live picture: the main window draws the
// emulated recorder's stream and hands frames to the editor through the
// shared state, as in the running client.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "config/detection_edit_dlg.h"
#include "config/detection_page.h"
#include "config/edit_dialog_seams.h"
#include "config/system_sheet.h"
#include "core/app_state.h"
#include "core/login_exchange.h"
#include "core/process_threads.h"
#include "emu/device.h"
#include "liveview/ctrl_file.h"
#include "liveview/velmoran_dlg.h"
#include "resources/strings.h"
#include "w32/kernel.h"
#include "w32/testkit_dialogs.h"

namespace {

using namespace w32;

class MotionEditorLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    emu::DeviceConfig cfg;
    cfg.model = "626M";
    cfg.multich = true;
    cfg.plain_picture = true;
    cfg.fps = 25;
    device_ = std::make_unique<emu::Device>(cfg);
    device_->Start();
    g_lpApp = &app_;
    CSettingINI& s = app_.C_SettingINI;
    s.m_strServerName = "127.0.0.1";
    s.m_wWebPort = device_->WebPort();
    s.m_strUsername = "admin";
    s.m_strPassword = "admin";
    ASSERT_EQ(AllocateSystemBuffer(), 1);
    InitialSemaphore();
    ASSERT_EQ(InitProcessResource(), 1);
    ASSERT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
    dlg_ = std::make_unique<CVelmoranDlg>();
    ASSERT_EQ(dlg_->Create(), 1);
    ASSERT_TRUE(desk_.WaitIdle());
    // The live video counts as active from the start (the receive thread
    // would set it at its first frame), before the threads that read it.
    app_.f_VideoActive = 1;
    ASSERT_EQ(InitLoginResource(), 1);
  }
  void TearDown() override {
    if (ui_) ui_->Join();
    ui_.reset();
    if (app_.h_KernelMailboxSemaphore) {
      ExitLoginResource();
      ExitProcessResource();
    }
    FreeSemaphore();
    dlg_.reset();
    FreeSystemBuffer();
    device_->Stop();
    g_lpApp = nullptr;
  }
  // Re-checked at every frame the device sends.
  bool WaitFor(const std::function<bool()>& done) {
    return device_->WaitUntil(done, std::chrono::seconds(20));
  }
  static bool Near(COLORREF c, emu::Rgb want) {
    return std::abs(int(GetRValue(c)) - want.r) <= 3 && std::abs(int(GetGValue(c)) - want.g) <= 3 &&
           std::abs(int(GetBValue(c)) - want.b) <= 3;
  }

  testkit::Desktop desk_;
  CAppState app_;
  std::unique_ptr<emu::Device> device_;
  std::unique_ptr<CVelmoranDlg> dlg_;
  std::unique_ptr<testkit::UiThread> ui_;
};

TEST_F(MotionEditorLiveTest, SetupShowsTheChannelAndADragSetsItsCells) {
  // The live view on channel 3, as the detection page switches it.
  app_.C_ChannelBar.CreateButtons();
  app_.C_ChannelBar.SelectChannel(3);
  ASSERT_TRUE(device_->WaitUntil(
      [&] {
        const auto s = device_->Streams();
        return !s.empty() && s.back().channel == 3;
      },
      std::chrono::seconds(20)));
  DetectionEditValues values;
  values.strChannelNo = " 3";
  values.iDetect = 1;
  ui_ = std::make_unique<testkit::UiThread>([&] { return RunMotionAreaEditor(nullptr, values); });
  HWND h = desk_.WaitFor("#32770", "Edit");
  ASSERT_NE(h, 0u);
  desk_.WaitIdle();
  CDetectionEditDlg* editor = static_cast<CDetectionEditDlg*>(CWnd::FromHandlePermanent(h));
  ASSERT_NE(editor, nullptr);
  desk_.Click(GetDlgItem(h, 1068));
  ASSERT_TRUE(WaitFor([&] { return editor->m_fFrameReady.load() == 1; }));
  const int x = editor->m_wViewX, y = editor->m_wViewY;
  const emu::Rgb colour = emu::PlainColour(3);
  ASSERT_TRUE(WaitFor([&] {
    desk_.WaitIdle();
    return Near(desk_.Pixel(h, x + 150, y + 100), colour);
  }));
  // A drag over cells (1, 1) to (2, 1) sets them; OK gives the mask back.
  const RECT client = desk_.ClientRect(h);
  desk_.Drag(POINT{client.left + x + 25, client.top + y + 25},
             POINT{client.left + x + 55, client.top + y + 30});
  desk_.Click(GetDlgItem(h, IDOK));
  EXPECT_EQ(ui_->Join(), IDOK);
  ui_.reset();
  BYTE want[24] = {};
  want[3] = 0x06;  // row 1: columns 1 and 2 are bits 1 and 2 of byte 3
  EXPECT_EQ(std::vector<BYTE>(values.area, values.area + 24), std::vector<BYTE>(want, want + 24));
  // The frame drawing goes on: the request is read as it reads it.
  EXPECT_EQ(
      InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(&app_.f_CaptureRequest), 0, 0),
      0);
}

// From the Detection page: Edit on row 3 switches the live view to channel
// 3 and opens the editor over it; a drag and OK mark the recorder block,
// which APPLY sends with the channel's new area.
TEST_F(MotionEditorLiveTest, DetectionPageEditToApply) {
  ASSERT_EQ(LoadCtrlFile(), 1);
  LinkCtrlFileProtocols();
  app_.b_MultiChannel = 1;
  app_.C_ControlD.Reset();
  app_.C_ControlD.AddDevice(0, 0, 24, UNIT_VALID | UNIT_KIND_DVR);
  ASSERT_EQ(app_.C_ControlD.MakeCurrent(UNIT_KIND_DVR, 0), 0);
  app_.C_ChannelBar.CreateButtons();
  app_.C_ChannelBar.m_bCurrentChannel = 1;
  auto live = device_->Block("DVRLIVE");
  std::fill(live.begin() + 388, live.begin() + 388 + 16 * 24, 0);
  device_->SetBlock("DVRLIVE", live);
  ui_ = std::make_unique<testkit::UiThread>([this] {
    if (!OpenSystemSheet()) return INT_PTR(-1);
    MySystemDialog* sheet = app_.p_SystemSheet;
    MSG msg;
    while (sheet->m_hWnd != 0 && GetMessage(&msg, 0, 0, 0) > 0) {
      if (sheet->PreTranslateMessage(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    return INT_PTR(0);
  });
  HWND sheet = desk_.WaitFor("#32770", "System setting");
  ASSERT_NE(sheet, 0u);
  SendMessage(sheet, PSM_SETCURSELID, 0, DetectionPage::IDD);
  desk_.WaitIdle();
  HWND page = static_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  HWND list = GetDlgItem(page, 1413);
  RECT item{};
  item.left = LVIR_BOUNDS;
  SendMessage(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  desk_.Click(list, POINT{item.left + 10, (item.top + item.bottom) / 2});
  desk_.Click(GetDlgItem(page, 1068));
  HWND h = desk_.WaitFor("#32770", "Edit");
  ASSERT_NE(h, 0u);
  CDetectionEditDlg* editor = static_cast<CDetectionEditDlg*>(CWnd::FromHandlePermanent(h));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1413)), " 3");
  desk_.Click(GetDlgItem(h, 1068));
  const int x = editor->m_wViewX, y = editor->m_wViewY;
  ASSERT_TRUE(WaitFor([&] {
    desk_.WaitIdle();
    return editor->m_fFrameReady.load() == 1 &&
           Near(desk_.Pixel(h, x + 150, y + 100), emu::PlainColour(3));
  }));
  const RECT client = desk_.ClientRect(h);
  desk_.Drag(POINT{client.left + x + 25, client.top + y + 25},
             POINT{client.left + x + 55, client.top + y + 30});
  desk_.Click(GetDlgItem(h, IDOK));
  desk_.WaitIdle();
  device_->ClearRequestLog();
  desk_.Click(GetDlgItem(sheet, MySystemDialog::kApplyId));
  EXPECT_EQ(ui_->Join(), 0);
  ui_.reset();
  delete app_.p_SystemSheet;
  app_.p_SystemSheet = nullptr;
  const auto sent = device_->Block("DVRLIVE");
  std::vector<uint8_t> want(24, 0);
  want[3] = 0x06;
  EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 436, sent.begin() + 460), want);
  EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 412, sent.begin() + 436),
            std::vector<uint8_t>(24, 0));  // channel 2 untouched
  app_.C_ChannelBar.StopRequests();
}

}  // namespace
