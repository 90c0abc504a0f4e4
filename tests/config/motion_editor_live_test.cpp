// The motion area editor over the live picture: the real main window logs in
// to the emulated recorder, draws its stream and hands frames to the editor
// through the shared state, as in the running client.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../liveview/main_window_fixture.h"
#include "config/detection_edit_dlg.h"
#include "config/detection_page.h"
#include "config/edit_dialog_seams.h"
#include "config/system_sheet.h"
#include "core/app_state.h"
#include "emu/device.h"
#include "liveview/velmoran_dlg.h"
#include "w32/kernel.h"
#include "w32/testkit_dialogs.h"

namespace {

using namespace w32;

class MotionEditorLiveTest : public liveview_test::MainWindowTest {
 protected:
  // A 16-channel recorder showing each channel as its flat colour; the main
  // window starts on the recorder's own view.
  void StartLive() {
    emu::DeviceConfig cfg;
    cfg.model = "626M";
    cfg.multich = true;
    cfg.plain_picture = true;
    cfg.fps = 25;
    liveview_test::Options o;
    o.loadCtrlFile = true;
    Start(cfg, o);
  }
  void TearDown() override {
    // An editor left open by a failed check is cancelled before the window ends.
    if (desktop_) {
      if (HWND h = desktop_->Find("#32770", "Edit")) PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    }
    if (editorThread_) editorThread_->Join();
    editorThread_.reset();
    MainWindowTest::TearDown();
  }
  // Re-checked at every frame the device sends.
  bool WaitForFrame(const std::function<bool()>& done) {
    return device_->WaitUntil(done, std::chrono::seconds(20));
  }
  static bool Near(COLORREF c, emu::Rgb want) {
    return std::abs(int(GetRValue(c)) - want.r) <= 3 && std::abs(int(GetGValue(c)) - want.g) <= 3 &&
           std::abs(int(GetBValue(c)) - want.b) <= 3;
  }
  // Setup on the open editor, then waits until its picture shows `channel`'s
  // colour; answers the editor.
  CDetectionEditDlg* SetupShowsChannel(HWND h, int channel) {
    auto* editor = static_cast<CDetectionEditDlg*>(CWnd::FromHandlePermanent(h));
    if (!editor) return nullptr;
    desktop_->Click(GetDlgItem(h, 1068));
    const emu::Rgb colour = emu::PlainColour(channel);
    const bool shown = WaitForFrame([&] {
      desktop_->WaitIdle();
      return editor->m_fFrameReady.load() == 1 &&
             Near(desktop_->Pixel(h, editor->m_wViewX + 150, editor->m_wViewY + 100), colour);
    });
    return shown ? editor : nullptr;
  }
  // A drag over cells (1, 1) to (2, 1) of the editor's grid, then OK.
  void DragCellsAndOk(HWND h, const CDetectionEditDlg& editor) {
    const int x = editor.m_wViewX, y = editor.m_wViewY;
    const RECT client = desktop_->ClientRect(h);
    desktop_->Drag(POINT{client.left + x + 25, client.top + y + 25},
                   POINT{client.left + x + 55, client.top + y + 30});
    desktop_->Click(GetDlgItem(h, IDOK));
  }
  // Row 1, columns 1 and 2: bits 1 and 2 of byte 3.
  static std::vector<BYTE> DraggedMask() {
    std::vector<BYTE> want(24, 0);
    want[3] = 0x06;
    return want;
  }

  std::unique_ptr<testkit::UiThread> editorThread_;
};

TEST_F(MotionEditorLiveTest, SetupShowsTheChannelAndADragSetsItsCells) {
  StartLive();
  // The user picks channel 3 on the channel bar.
  device_->ClearRequestLog();
  Click(8413);
  ASSERT_TRUE(device_->WaitForPath("/SetChannel.cgi", std::chrono::seconds(10)));
  EXPECT_EQ(LastRequest("/SetChannel.cgi").Param("CH"), "3");
  ASSERT_TRUE(WaitForFrame([&] {
    const auto s = device_->Streams();
    return !s.empty() && s.back().channel == 3;
  }));

  DetectionEditValues values;
  values.strChannelNo = " 3";
  values.iDetect = 1;
  editorThread_ =
      std::make_unique<testkit::UiThread>([&] { return RunMotionAreaEditor(nullptr, values); });
  HWND h = desktop_->WaitFor("#32770", "Edit");
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(desktop_->WaitIdle());
  CDetectionEditDlg* editor = SetupShowsChannel(h, 3);
  ASSERT_NE(editor, nullptr);
  DragCellsAndOk(h, *editor);
  EXPECT_EQ(editorThread_->Join(), IDOK);
  editorThread_.reset();
  EXPECT_EQ(std::vector<BYTE>(values.area, values.area + 24), DraggedMask());
  // The frame drawing goes on: the editor took its capture request back.
  EXPECT_EQ(
      InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(&app_.f_CaptureRequest), 0, 0),
      0);
}

// From SYSTEM CONFIG's Detection page: Edit on row 3 switches the live view
// to channel 3 and opens the editor over it; a drag and OK mark the recorder
// block, which APPLY sends with the channel's new area.
TEST_F(MotionEditorLiveTest, DetectionPageEditToApply) {
  StartLive();
  auto live = device_->Block("DVRLIVE");
  std::fill(live.begin() + 388, live.begin() + 388 + 16 * 24, 0);
  device_->SetBlock("DVRLIVE", live);
  // The sheet opens once the live video runs: the frame rate is on show.
  ASSERT_TRUE(liveview_test::Eventually([&] { return dlg_->StatusText().Left(3) == "FR:"; }));
  Click(IDC_SYSTEM_CONFIG);
  HWND sheet = desktop_->WaitFor("#32770", "System setting");
  ASSERT_NE(sheet, 0u);
  SendMessage(sheet, PSM_SETCURSELID, 0, DetectionPage::IDD);
  ASSERT_TRUE(desktop_->WaitIdle());
  HWND page = static_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  HWND list = GetDlgItem(page, 1413);
  RECT item{};
  item.left = LVIR_BOUNDS;
  SendMessage(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  device_->ClearRequestLog();
  desktop_->Click(list, POINT{item.left + 10, (item.top + item.bottom) / 2});
  desktop_->Click(GetDlgItem(page, 1068));
  HWND h = desktop_->WaitFor("#32770", "Edit");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(desktop_->Text(GetDlgItem(h, 1413)), " 3");
  ASSERT_TRUE(device_->WaitForPath("/SetChannel.cgi", std::chrono::seconds(10)));
  EXPECT_EQ(LastRequest("/SetChannel.cgi").Param("CH"), "3");
  CDetectionEditDlg* editor = SetupShowsChannel(h, 3);
  ASSERT_NE(editor, nullptr);
  DragCellsAndOk(h, *editor);
  ASSERT_TRUE(desktop_->WaitIdle());
  ASSERT_EQ(desktop_->Find("#32770", "Edit"), 0u);

  device_->ClearRequestLog();
  desktop_->Click(GetDlgItem(sheet, MySystemDialog::kApplyId));
  ASSERT_TRUE(liveview_test::Eventually([&] { return !IsWindow(sheet); }));
  const auto sent = device_->Block("DVRLIVE");
  EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 436, sent.begin() + 460), DraggedMask());
  EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 412, sent.begin() + 436),
            std::vector<uint8_t>(24, 0));  // channel 2 untouched
  EXPECT_EQ(boxes_.Count(), 0u) << (boxes_.Count() ? boxes_.At(0).text : "");
}

}  // namespace
